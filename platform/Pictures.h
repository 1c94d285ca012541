#pragma once
// The program's pictures, read from its resources.

#include <QPixmap>

// A picture stored as XPM. Read as that format alone: a reader left to guess asks
// every image plugin whether it knows the file, loading them all at start.
QPixmap loadPicture(const char *path);
