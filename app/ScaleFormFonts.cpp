#include "ScaleFormFonts.h"

#include "FontHeight.h"

#include <QWidget>
#include <cmath>

int screenPixelsPerInch()
{
    return int(std::lround(screenDotsPerInch()));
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
