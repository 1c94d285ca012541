#include "FontHeight.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace
{
const char HeightProperty[] = "tamzoFontHeight";
constexpr double PointsPerInch = 72;

// Pixel size whose cell height (ascent + descent) comes nearest to the given one.
int pixelSizeForCellHeight(QFont font, int cellHeight)
{
    font.setPixelSize(cellHeight);
    const int measured = QFontMetrics(font).height();
    if (measured <= 0)
        return cellHeight;
    return qMax(1, int(std::lround(double(cellHeight) * cellHeight / measured)));
}

int defaultPixelSize()
{
    return QFontInfo(QApplication::font()).pixelSize();
}
} // namespace

double screenDotsPerInch()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : ReferencePixelsPerInch;
}

QFont fontWithHeight(QFont font, int height)
{
    if (height < 0)
        font.setPixelSize(-height);
    else if (height > 0)
        font.setPixelSize(pixelSizeForCellHeight(font, height));
    else
        font.setPixelSize(qMax(1, defaultPixelSize()));
    return font;
}

int fontHeightOf(const QFont &font)
{
    if (font.pixelSize() > 0)
        return -font.pixelSize();
    return -int(std::lround(font.pointSizeF() * screenDotsPerInch() / PointsPerInch));
}

int fontHeight(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (!w->isWindow() && !w->testAttribute(Qt::WA_SetFont))
            continue; // follows its parent
        const QVariant stored = w->property(HeightProperty);
        if (stored.isValid())
            return stored.toInt();
        return fontHeightOf(w->font());
    }
    return fontHeightOf(QApplication::font());
}

void setFontHeight(QWidget *widget, int height)
{
    if (fontHeight(widget) == height)
        return;
    widget->setProperty(HeightProperty, height);
    widget->setFont(fontWithHeight(widget->font(), height));
}

void setFontFace(QWidget *widget, const QString &family, int height, bool bold)
{
    QFont font = widget->font();
    font.setFamily(family);
    font.setBold(bold);
    widget->setProperty(HeightProperty, height);
    widget->setFont(fontWithHeight(font, height));
}
