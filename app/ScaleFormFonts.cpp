#include "ScaleFormFonts.h"

#include "FontHeight.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace
{
constexpr int ReferencePixelsPerInch = 96;
}

int screenPixelsPerInch()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? int(std::lround(screen->logicalDotsPerInchY())) : ReferencePixelsPerInch;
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
