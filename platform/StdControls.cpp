#include "StdControls.h"

#include <QAccessibleWidget>
#include <QMouseEvent>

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
        if (actionName == pressAction())
            static_cast<TImage *>(widget())->click();
        else
            QAccessibleWidget::doAction(actionName);
    }
};

QAccessibleInterface *accessibleImage(const QString &key, QObject *object)
{
    if (key == QLatin1String("TImage"))
        if (auto *image = qobject_cast<TImage *>(object))
            return new TImageAccessible(image);
    return nullptr;
}
} // namespace

TPanel::TPanel(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
}

void TPanel::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

TImage::TImage(QWidget *parent) : QLabel(parent)
{
    static const bool factoryInstalled = (QAccessible::installFactory(accessibleImage), true);
    Q_UNUSED(factoryInstalled);
}

void TImage::click()
{
    emit OnClick();
}

void TImage::mousePressEvent(QMouseEvent *event)
{
    // Another button pressed meanwhile does not cancel a left click.
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    event->accept();
}

void TImage::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        if (rect().contains(event->position().toPoint()))
            click();
    }
}
