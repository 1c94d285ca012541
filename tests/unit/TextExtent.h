#pragma once
// The box a line of text takes in a font, as a label sized to its text takes it: the
// text's advance and the font's ascent plus descent, each rounded up to whole pixels
// so that no part of a pixel the text reaches is cut off.

#include <QFont>
#include <QFontMetricsF>
#include <QSize>
#include <QString>
#include <cmath>

inline QSize textExtent(const QFont &font, const QString &text)
{
    const QFontMetricsF metrics(font);
    return QSize(int(std::ceil(metrics.horizontalAdvance(text))), int(std::ceil(metrics.height())));
}
