#include "ScaleFormFonts.h"

#include "FontHeight.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

double userGlobalScaleFactor()
{
    bool ok = false;
    const double factor = qgetenv("QT_SCALE_FACTOR").toDouble(&ok);
    return ok && factor > 0 ? factor : 1.0;
}

int fontPixelsPerInch(double logicalDpi, double globalFactor, double devicePixelRatio)
{
    const int resolution = int(std::lround(logicalDpi / (globalFactor > 0 ? globalFactor : 1.0)));
    if (devicePixelRatio > 1.0 && resolution < ReferencePixelsPerInch)
        return ReferencePixelsPerInch;
    return resolution;
}

int screenPixelsPerInch()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return fontPixelsPerInch(screenDotsPerInch(), userGlobalScaleFactor(),
                             screen ? screen->devicePixelRatio() : 1.0);
}

void ScaleFormFonts(QWidget *form)
{
    ScaleFormFonts(form, screenPixelsPerInch());
}

void ScaleFormFonts(QWidget *form, int pixelsPerInch)
{
    if (pixelsPerInch == ReferencePixelsPerInch)
        return;
    const int factor = pixelsPerInch / ReferencePixelsPerInch;
    const QObjectList &children = form->children();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        auto *child = qobject_cast<QWidget *>(*it);
        if (!child || child->isWindow())
            continue;
        setFontHeight(child, fontHeight(child) * factor);
    }
}
