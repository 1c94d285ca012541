#pragma once
// Changing a file where it lies, for a file the user may write in a folder the user may
// not: no new file can stand beside it. The kernel ends a write for a kill only between
// pages, so one write that stays inside one page changes whole or not at all.

#include <QByteArray>

// Writes `content` over `target`, whose content is `old`: only the bytes that differ,
// and only when they lie in one page. A shorter content is padded with line ends to the
// old length and the length is cut after, so a kill in between leaves the new settings
// and some empty lines, never an old tail. A change that spans pages, a file that is no
// longer `old`'s length, and a write that could stop half-way for want of room are
// refused before a byte changes. False when the file was not written whole.
bool overwriteInPlace(const QByteArray &target, const QByteArray &old, const QByteArray &content);
