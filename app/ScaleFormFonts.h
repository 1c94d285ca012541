#pragma once
// The one adaptation of the windows to the screen's resolution: the font heights
// of a window's direct children are multiplied by (logical DPI div 96). Positions,
// sizes and the window's own font stay; nested controls that follow their parent's
// font follow the scaled child that holds them.

class QWidget;

void ScaleFormFonts(QWidget *form);
// The same with the resolution given, for a screen other than the primary one.
void ScaleFormFonts(QWidget *form, int pixelsPerInch);

// Logical pixels per inch of the primary screen, vertically.
int screenPixelsPerInch();
