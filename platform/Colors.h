#pragma once
// Colour values as the layouts and controls store them, and the one place where
// system colours are mapped to RGB.
//
// A TColor is either a plain RGB colour (red in bits 0-7, green in bits 8-15, blue in
// bits 16-23, top byte 0) or a system colour (top bit set, an index below). System
// colours are looked up in QGuiApplication::palette() at the moment they are resolved,
// so a control resolves them when it draws or builds a table and keeps what it got:
//   clBtnFace      -> QPalette::Button
//   clBtnShadow    -> QPalette::Dark
//   clBtnHighlight -> QPalette::Light
//   clWindowText   -> QPalette::WindowText
// installClassicPalette() gives the application the grey button colours the layouts
// are drawn for, whatever desktop theme it runs under.

#include <QColor>
#include <QtGlobal>

class QWidget;

using TColor = quint32;

constexpr TColor SystemColorFlag = 0x80000000u;

constexpr TColor rgbColor(int red, int green, int blue)
{
    return TColor(red & 0xff) | (TColor(green & 0xff) << 8) | (TColor(blue & 0xff) << 16);
}

constexpr TColor clBlack = rgbColor(0, 0, 0);
constexpr TColor clMaroon = rgbColor(128, 0, 0);
constexpr TColor clGreen = rgbColor(0, 128, 0);
constexpr TColor clNavy = rgbColor(0, 0, 128);
constexpr TColor clGray = rgbColor(128, 128, 128);
constexpr TColor clSilver = rgbColor(192, 192, 192);
constexpr TColor clWhite = rgbColor(255, 255, 255);

// The indices are part of the values the layouts (the .ui files) store: fixed, so that
// a stored colour keeps its meaning.
constexpr TColor clWindowText = SystemColorFlag | 8;
constexpr TColor clBtnFace = SystemColorFlag | 15;
constexpr TColor clBtnShadow = SystemColorFlag | 16;
constexpr TColor clBtnHighlight = SystemColorFlag | 20;

constexpr bool isSystemColor(TColor color)
{
    return (color & SystemColorFlag) != 0;
}

// The RGB value of a colour now; an unknown system colour resolves to black.
QRgb colorToRgb(TColor color);
QColor colorToQColor(TColor color);

// The whole application's palette, whatever the desktop theme: silver faces, grey
// shadows, white highlights and fields, black text, navy selections; grey text where
// disabled.
void installClassicPalette();

// A widget that fills its own background black, whatever the application's palette.
void setBlackBackground(QWidget *widget);
