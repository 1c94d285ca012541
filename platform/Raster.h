#pragma once
// Picture helpers for the self-drawn controls: block copies that combine by XOR or
// AND, nearest-pixel stretching, and text as a one-bit mask. Pictures are 32-bit RGB
// (QImage::Format_RGB32); nothing here smooths or antialiases, so every pixel is exact.

#include <QImage>
#include <QPoint>
#include <QString>

class QFont;
class QPaintDevice;
class QPainter;

// Copies src onto the painter's device at `at`, pixel for pixel, as target ^= src.
void xorDraw(QPainter &painter, QPoint at, const QImage &src);
// Copies src onto the painter's device at `at`, pixel for pixel, as target &= src.
void andDraw(QPainter &painter, QPoint at, const QImage &src);

// src stretched to width x height by nearest-pixel sampling: destination pixel d takes
// the source pixel under its centre, floor((2d + 1) * source size / (2 * size)).
// An empty source or size gives an empty picture.
QImage stretchNearest(const QImage &src, int width, int height);

// The font with glyph antialiasing switched off, for pixel-exact text.
QFont aliasedFont(QFont font);

// Draws text with (x, y) as the top-left corner of its character cell, in the
// painter's font and pen, without a background box.
void drawTextCell(QPainter &painter, int x, int y, const QString &text);

// A one-bit picture of the text's box as the font measures it on `device`
// (horizontal advance x cell height): glyph pixels black (bit 0), all others white.
// Empty when the text measures nothing.
QImage textMask(const QFont &font, const QString &text, const QPaintDevice *device);
