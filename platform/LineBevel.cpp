#include "LineBevel.h"

#include "Colors.h"

#include <QPainter>

TLineBevel::TLineBevel(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

TLineBevel::~TLineBevel() = default;

void TLineBevel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The system colours are resolved now, as they are when the line is drawn.
    painter.fillRect(QRect(0, 0, width(), 1), colorToQColor(clBtnShadow));
    painter.fillRect(QRect(0, 1, width(), 1), colorToQColor(clBtnHighlight));
}
