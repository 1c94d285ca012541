#pragma once
// The bare reference window's picture of a count. The window draws it, and the frame
// probe draws it again to read back which number the window shows.

#include <QtGlobal>

class QPainter;

constexpr int ReferenceWidth = 120;
constexpr int ReferenceHeight = 36;

// Whole seconds from now to the target, rounded; 0 once the target has passed.
qint64 referenceCount(qint64 targetMSecs, qint64 nowMSecs);

// Fills the whole window black and writes the count in green, right-aligned.
void drawReferenceCount(QPainter &painter, qint64 count);
