#pragma once
// Reading a small file whole, and changing its content so that a kill or a failure at
// any moment leaves the old content or the new, never a part of either. What the bytes
// mean is the caller's business.
// - Only a regular file of at most MaxFileSize bytes is read or rewritten, and no
//   rewrite makes one larger than that.
// - Writers of one file take turns from the read to the write, and readers wait for a
//   write under way (an flock() on the folder; each wait draws on the caller's
//   LockBudget). A write that cannot be made whole fails and leaves the file as it was.
// - The new content replaces the file by a rename (ReplaceByRename.h). Where that cannot
//   be (a folder the user may not write, a file that is a mount point of its own), the
//   file is changed in place, and only where the change lies within one page.
// - A symbolic link stays and the file it points to is changed; the file keeps its mode
//   and, where allowed, its owner; a content that does not change leaves it untouched.
// - A file the user may not write is refused, and for the superuser so is one without
//   its owner's write bit.

#include <QByteArray>
#include <QString>
#include <functional>

// The largest file read or written.
constexpr qint64 MaxFileSize = 16 * 1024 * 1024;

enum class FileRead { Ok, Missing, Unusable };

// The whole content of a regular file of at most MaxFileSize bytes. Missing when there
// is no such file; Unusable for anything else that cannot be read.
FileRead readWholeFile(const QString &path, QByteArray &data);

// Changes a file's content: `edit` gets the current bytes and changes them, or returns
// false to give up. A missing file starts from the content of `startFrom` where one is
// given and can be read, else empty; that file is only read. Writers of one file take
// turns from the read to the write. False when the file could not be written; it is then
// as it was.
bool rewriteFile(const QString &path, const std::function<bool(QByteArray &)> &edit,
                 const QString &startFrom = QString());

// What the user may do at a path, by the rules rewriteFile() writes by: the file (a link
// followed) is there and the user's to write, the folder it lies in takes new files, the
// file (or, where it is missing, its folder) lies on a file system mounted read-only.
struct WriteAccess {
    bool fileWritable = false;
    bool folderWritable = false;
    bool readOnlyFs = false;
};
WriteAccess writeAccess(const QString &path);
