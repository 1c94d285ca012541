#pragma once
// The one adaptation of the windows to the screen's resolution: the font heights
// of a window's direct children are multiplied by (logical DPI div 96). Positions,
// sizes and the window's own font stay; nested controls that follow their parent's
// font follow the scaled child that holds them.

class QWidget;

void ScaleFormFonts(QWidget *form);
// The same with the resolution given, for a screen other than the primary one.
void ScaleFormFonts(QWidget *form, int pixelsPerInch);

// The resolution the fonts are scaled for, in pixels per inch: the primary screen's
// logical resolution, vertically, per pixel of the windows' own layouts.
int screenPixelsPerInch();

// The same from what Qt reports: the screen's logical dots per inch, the global factor
// the user set (QT_SCALE_FACTOR, 1 without one) and the screen's device pixel ratio
// (every factor the windows are scaled by: the global one, the user's per-screen one,
// a compositor's). Qt divides the logical resolution by a per-screen factor but not by
// the global one, so the global one is divided out here. Where the windows are scaled
// by more than 1, a resolution below the reference one counts as the reference one: the
// scaling already enlarges the text, which is not shrunk to the default height.
int fontPixelsPerInch(double logicalDpi, double globalFactor, double devicePixelRatio);

// The user's global scale factor, read as Qt reads it: 1 where QT_SCALE_FACTOR is
// unset or not a positive number.
double userGlobalScaleFactor();
