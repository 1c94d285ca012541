#include "StdControls.h"

#include <QMouseEvent>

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

TImage::TImage(QWidget *parent) : QLabel(parent) {}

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
            emit OnClick();
    }
}
