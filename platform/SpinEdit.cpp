#include "SpinEdit.h"

#include "AccessibleFactory.h"
#include "Beep.h"
#include "Numbers.h"
#include "TellAccessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>
#include <limits>

namespace
{
QLineEdit *editorOf(const TSpinEdit *spin)
{
    return spin->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
}

// The field as assistive technology sees it: a spin button, holding the field's value
// and range, whose text is the edit's. The edit has the keyboard focus, so it is this
// that a screen reader announces; its name is the field's (its own accessible name, or
// the label's, by Qt's rule for the spin edit).
class TSpinFieldAccessible : public QAccessibleWidget,
                             public QAccessibleTextInterface,
                             public QAccessibleEditableTextInterface,
                             public QAccessibleValueInterface
{
public:
    explicit TSpinFieldAccessible(QLineEdit *edit) : QAccessibleWidget(edit, QAccessible::SpinBox)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        switch (type) {
        case QAccessible::TextInterface:
            return static_cast<QAccessibleTextInterface *>(this);
        case QAccessible::EditableTextInterface:
            return static_cast<QAccessibleEditableTextInterface *>(this);
        case QAccessible::ValueInterface:
            return static_cast<QAccessibleValueInterface *>(this);
        default:
            return QAccessibleWidget::interface_cast(type);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = !edit()->isReadOnly();
        s.readOnly = edit()->isReadOnly();
        s.selectableText = true;
        return s;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return edit()->text();
        if (t == QAccessible::Name && edit()->accessibleName().isEmpty())
            if (QAccessibleInterface *field = QAccessible::queryAccessibleInterface(spin()))
                return field->text(QAccessible::Name);
        return QAccessibleWidget::text(t);
    }

    // Text: the edit's, whole.
    QString text(int startOffset, int endOffset) const override
    {
        if (startOffset > endOffset)
            return {};
        return edit()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(edit()->text().size()); }
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0 || !edit()->hasSelectedText())
            return;
        *startOffset = edit()->selectionStart();
        *endOffset = *startOffset + int(edit()->selectedText().size());
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override
    {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            edit()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0)
            edit()->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    QRect characterRect(int offset) const override
    {
        const QRect place = characterPlace(offset);
        if (place.isEmpty())
            return {};
        return QRect(edit()->mapToGlobal(place.topLeft()), place.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint local = edit()->mapFromGlobal(point);
        for (int i = 0; i < characterCount(); ++i)
            if (characterPlace(i).contains(local))
                return i;
        return -1;
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        edit()->setCursorPosition(endIndex);
        edit()->setCursorPosition(startIndex);
    }
    // The field's text has no attributes: one run from its first character to its last.
    // (An empty run at each offset, as Qt's own line edit answers, makes a screen reader
    // that joins the runs drop the last character: the year 2026 read as "202".)
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    // Editable text: through the edit, as if typed, within its maximum length.
    void deleteText(int startOffset, int endOffset) override
    {
        edit()->setSelection(startOffset, endOffset - startOffset);
        edit()->del();
    }
    void insertText(int offset, const QString &text) override
    {
        edit()->setCursorPosition(offset);
        edit()->insert(text);
    }
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        edit()->setSelection(startOffset, endOffset - startOffset);
        edit()->insert(text);
    }

    // Value: the field's, as it reads its text (never clamped), and its range.
    QVariant currentValue() const override { return spin()->Value(); }
    void setCurrentValue(const QVariant &value) override { spin()->setValue(value.toInt()); }
    QVariant maximumValue() const override { return spin()->MaxValue(); }
    QVariant minimumValue() const override { return spin()->MinValue(); }
    QVariant minimumStepSize() const override { return 1; }

private:
    QLineEdit *edit() const { return static_cast<QLineEdit *>(widget()); }
    TSpinEdit *spin() const { return static_cast<TSpinEdit *>(edit()->parentWidget()); }

    // Where a character is drawn, in the edit's coordinates. Where the text begins is
    // found from the edit itself (the cursor position it gives for a point), so frame,
    // margins and any scrolling count; the rest from the font's advances.
    QRect characterPlace(int offset) const
    {
        const QString text = edit()->text();
        if (offset < 0 || offset >= text.size())
            return {};
        const QFontMetrics metrics(edit()->font());
        // The first point whose nearest cursor position is past the first character
        // lies halfway across it.
        const int y = edit()->height() / 2;
        int halfFirst = 0;
        while (halfFirst < edit()->width() && edit()->cursorPositionAt(QPoint(halfFirst, y)) < 1)
            ++halfFirst;
        const int left = halfFirst - metrics.horizontalAdvance(text.left(1)) / 2;
        // From advance to advance, so that the characters tile the line.
        const int x = left + metrics.horizontalAdvance(text.left(offset));
        const int next = left + metrics.horizontalAdvance(text.left(offset + 1));
        const QRect place(x, (edit()->height() - metrics.height()) / 2, qMax(1, next - x),
                          metrics.height());
        return place & edit()->rect();
    }
};

// The spin edit itself holds the field and nothing else: its arrows are left out, as the
// Up and Down keys do what they do, and a screen reader's review then reads each field
// once rather than beside two buttons of its own.
class TSpinEditAccessible : public QAccessibleWidget
{
public:
    explicit TSpinEditAccessible(TSpinEdit *spin) : QAccessibleWidget(spin) {}

    int childCount() const override { return editorOf(spin()) ? 1 : 0; }
    QAccessibleInterface *child(int index) const override
    {
        QLineEdit *edit = editorOf(spin());
        return index == 0 && edit ? QAccessible::queryAccessibleInterface(edit) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        QLineEdit *edit = editorOf(spin());
        return child && edit && child->object() == edit ? 0 : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        QAccessibleInterface *field = child(0);
        return field && field->rect().contains(x, y) ? field : nullptr;
    }

private:
    const TSpinEdit *spin() const { return static_cast<const TSpinEdit *>(widget()); }
};

QAccessibleInterface *spinFieldAccessible(const QString &key, QObject *object)
{
    if (key == QLatin1String("QLineEdit"))
        if (auto *edit = qobject_cast<QLineEdit *>(object))
            if (qobject_cast<TSpinEdit *>(edit->parent()))
                return new TSpinFieldAccessible(edit);
    return nullptr;
}
} // namespace

TSpinEdit::TSpinEdit(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    installAccessibleFactory<TSpinEdit, TSpinEditAccessible>();
    static const bool fieldFactory = (QAccessible::installFactory(spinFieldAccessible), true);
    Q_UNUSED(fieldFactory);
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
    connect(m_edit, &QLineEdit::textChanged, this, &TSpinEdit::tellValue);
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
}

void TSpinEdit::tellValue()
{
    // A screen reader announces a focused spin button's new value as it changes: by the
    // arrows, the keys or typing.
    QAccessibleValueChangeEvent event(m_edit, Value());
    tellAccessibility(event);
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
