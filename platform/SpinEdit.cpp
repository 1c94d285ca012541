#include "SpinEdit.h"

#include "Beep.h"
#include "Numbers.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>
#include <limits>

TSpinEdit::TSpinEdit(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void TSpinEdit::makeEditor()
{
    if (m_edit)
        return;
    m_edit = new QLineEdit(this);
    m_up = new QToolButton(this);
    m_down = new QToolButton(this);
    m_edit->setMaxLength(m_maxLength);
    m_edit->setText(m_text);
    m_text.clear();
    connect(m_edit, &QLineEdit::textChanged, this, &TSpinEdit::TextChanged);
    m_edit->installEventFilter(this);
    setFocusProxy(m_edit);

    const struct {
        QToolButton *button;
        Qt::ArrowType arrow;
        int delta;
    } buttons[] = {{m_up, Qt::UpArrow, +1}, {m_down, Qt::DownArrow, -1}};
    for (const auto &b : buttons) {
        b.button->setArrowType(b.arrow);
        b.button->setFocusPolicy(Qt::NoFocus);
        b.button->setAutoRepeat(true);
        b.button->setAutoRepeatDelay(RepeatDelay);
        b.button->setAutoRepeatInterval(RepeatInterval);
        // pressed() comes at the press and again at every repeat.
        const int delta = b.delta;
        connect(b.button, &QToolButton::pressed, this, [this, delta] { step(delta); });
    }
    layOut();
    // Children made after their parent was shown stay hidden unless told.
    if (isVisible()) {
        m_edit->show();
        m_up->show();
        m_down->show();
    }
}

QLineEdit *TSpinEdit::lineEdit()
{
    makeEditor();
    return m_edit;
}

QToolButton *TSpinEdit::upButton()
{
    makeEditor();
    return m_up;
}

QToolButton *TSpinEdit::downButton()
{
    makeEditor();
    return m_down;
}

void TSpinEdit::showEvent(QShowEvent *)
{
    // Not at polish time: showing the strip polishes the hidden dialogs as well.
    makeEditor();
    // A screen reader announces the focused edit, not this frame around it, so the
    // edit takes the field's name, found by Qt's own rule (accessible name, buddy
    // label). Labels are in place by the time a field is first shown.
    if (QAccessibleInterface *field = QAccessible::queryAccessibleInterface(this))
        m_edit->setAccessibleName(field->text(QAccessible::Name));
}

int TSpinEdit::Value() const
{
    int v = 0;
    return parseDecimal(text(), v) ? v : m_min;
}

void TSpinEdit::setValue(int v)
{
    setText(QString::number(qBound(m_min, v, qMax(m_min, m_max))));
}

int TSpinEdit::MaxLength() const
{
    return m_maxLength;
}

void TSpinEdit::setMaxLength(int length)
{
    m_maxLength = length > 0 ? length : DefaultMaxLength;
    if (m_edit)
        m_edit->setMaxLength(m_maxLength);
    else
        m_text.truncate(m_maxLength); // as the editor would
}

QString TSpinEdit::text() const
{
    return m_edit ? m_edit->text() : m_text;
}

void TSpinEdit::setText(const QString &text)
{
    if (m_edit) {
        m_edit->setText(text);
    } else if (const QString kept = text.left(m_maxLength); kept != m_text) {
        m_text = kept;
        emit TextChanged();
    }
}

void TSpinEdit::step(int delta)
{
    const qint64 next = qint64(Value()) + delta;
    setValue(int(qBound<qint64>(qint64(std::numeric_limits<int>::min()), next,
                                qint64(std::numeric_limits<int>::max()))));
}

void TSpinEdit::clampOnExit()
{
    int v = 0;
    if (parseDecimal(text(), v) && (v < m_min || v > m_max))
        setValue(v);
}

bool TSpinEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_edit)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut) {
        // Only leaving the field counts: not its context menu, not another application.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            clampOnExit();
    } else if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            step(key->key() == Qt::Key_Up ? 1 : -1);
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            beep();
            return true;
        }
        const QString text = key->text();
        if (!text.isEmpty()) {
            const QChar c = text.front();
            const bool control = c.unicode() < 0x20 || c.unicode() == 0x7f;
            const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
            const bool accepted = digit || c == QLatin1Char('+') || c == QLatin1Char('-') ||
                                  c == QLocale().decimalPoint().front() || control;
            if (!accepted) {
                beep();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TSpinEdit::resizeEvent(QResizeEvent *)
{
    layOut();
}

void TSpinEdit::layOut()
{
    if (!m_edit)
        return;
    const int bw = qMin(16, width() / 2);
    const int half = height() / 2;
    m_edit->setGeometry(0, 0, width() - bw, height());
    m_up->setGeometry(width() - bw, 0, bw, half);
    m_down->setGeometry(width() - bw, half, bw, height() - half);
}
