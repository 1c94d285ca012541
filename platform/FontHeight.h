#pragma once
// Signed font heights, as the layouts give them:
//   negative: the height of the characters themselves (Qt's pixel size);
//   positive: the height of the character cell, internal leading included;
//   0:        the default height.
// A control that was never given a height of its own follows its parent's font.

#include <QFont>

class QWidget;

int fontHeight(const QWidget *widget);
// Writes a height; writing the height a control already has changes nothing, so a
// control that follows its parent's font keeps following it.
void setFontHeight(QWidget *widget, int height);
// The font of a control in one go: family, weight and signed height.
void setFontFace(QWidget *widget, const QString &family, int height, bool bold = false);

// The resolution the layouts were drawn at, in pixels per inch.
constexpr int ReferencePixelsPerInch = 96;
// The primary screen's logical resolution (dots per inch); the reference one when Qt
// reports no screen.
double screenDotsPerInch();

// A font with a signed height applied, for code that draws text itself.
QFont fontWithHeight(QFont font, int height);
int fontHeightOf(const QFont &font);
