/*
 * Provides a panel that keeps presses, a label that sizes itself to its text, a picture drawn
 * without smoothing and a clickable picture built on that one. In the clickable picture the mouse,
 * the keyboard and the accessible press action all end in click(), which emits OnClick. Its press
 * and release handlers share one click tracker, and its focus, press and paint handlers share one
 * focus mark.
 */
#include "StdControls.h"

#include "AccessibleFactory.h"
#include "Colors.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace
{
class TImageAccessible : public QAccessibleWidget
{
public:
    explicit TImageAccessible(TImage *image) : QAccessibleWidget(image, QAccessible::Button) {}

    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &actionName) override
    {
        if (actionName != pressAction()) {
            QAccessibleWidget::doAction(actionName);
            return;
        }
        // A press is a click, and no click reaches a window while a modal dialog
        // of another window is open; our dialogs are modal to the application.
        const QWidget *modal = QApplication::activeModalWidget();
        // An image inside the modal window itself still clicks; elsewhere the action is dropped.
        if (!modal || modal == widget()->window())
            static_cast<TImage *>(widget())->click();
    }
};
} // namespace

TPanel::TPanel(QWidget *parent) : QWidget(parent)
{
    setBlackBackground(this);
}

void TPanel::mousePressEvent(QMouseEvent *event)
{
    // QWidget's own handler would ignore the press, and Qt would then offer it to the parent.
    event->accept();
}

TLabel::TLabel(QWidget *parent) : QLabel(parent) {}

void TLabel::setAutoSize(bool on)
{
    m_autoSize = on;
    // Switching on resizes at once; switching off returns early there and leaves the current size.
    adjustBounds();
}

void TLabel::setText(const QString &text)
{
    QLabel::setText(text);
    adjustBounds();
}

void TLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        adjustBounds();
}

// A text 40 wide and 15 high, with frame margins of 1 on each side and a margin() of 2, gives 40 +
// 1 + 1 + 4 = 46 by 15 + 1 + 1 + 4 = 21.
void TLabel::adjustBounds()
{
    if (!m_autoSize)
        return;
    // The text's extent: the advance of its widest line and one font height a line.
    const QMargins frame = contentsMargins();
    const QSize text = QFontMetrics(font()).size(0, QLabel::text());
    resize(text.width() + frame.left() + frame.right() + 2 * margin(),
           text.height() + frame.top() + frame.bottom() + 2 * margin());
}

TPicture::TPicture(QWidget *parent) : QLabel(parent) {}

void TPicture::setPixmap(const QPixmap &picture)
{
    m_picture = picture;
    QLabel::setPixmap(picture); // its size hint and what assistive technology reads
}

void TPicture::paintEvent(QPaintEvent *event)
{
    if (m_picture.isNull()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Placement uses logical units: a 64 by 64 pixmap with a device pixel ratio of 2 is aligned as
    // 32 by 32.
    const QRect place = QStyle::alignedRect(layoutDirection(), alignment(),
                                            m_picture.deviceIndependentSize().toSize(),
                                            contentsRect());
    painter.drawPixmap(place.topLeft(), m_picture);
}

TImage::TImage(QWidget *parent) : TPicture(parent)
{
    installAccessibleFactory<TImage, TImageAccessible>();
}

void TImage::click()
{
    emit OnClick();
}

void TImage::mousePressEvent(QMouseEvent *event)
{
    if (m_focusMark.pointerUsed(this))
        update();
    m_click.press(event);
    event->accept();
}

void TImage::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_click.release(event, rect()))
        click();
}

void TImage::keyPressEvent(QKeyEvent *event)
{
    // Enter or Space does what a click does, once however long the key is held.
    if (clicksByKey(event)) {
        // Repeats of a held key are accepted without a click, so they do not travel on to the
        // parent.
        if (!event->isAutoRepeat())
            click();
        event->accept();
        return;
    }
    TPicture::keyPressEvent(event);
}

void TImage::focusInEvent(QFocusEvent *event)
{
    if (m_focusMark.focusIn(this, event->reason()))
        update();
    TPicture::focusInEvent(event);
}

void TImage::focusOutEvent(QFocusEvent *event)
{
    if (m_focusMark.focusOut())
        update();
    TPicture::focusOutEvent(event);
}

void TImage::paintEvent(QPaintEvent *event)
{
    // The picture's painter has ended when this returns, so a second one may open on the widget
    // and draw the mark on top.
    TPicture::paintEvent(event);
    if (m_focusMark.shown(this)) {
        QPainter painter(this);
        TFocusMark::draw(painter, rect());
    }
}
