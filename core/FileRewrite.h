#pragma once
// Reading a small file whole, and changing its content so that a kill or a failure at
// any moment leaves the old content or the new, never a part of either. What the bytes
// mean is the caller's business.
//
// - Files over MaxFileSize bytes are not read: they give nothing, and a rewrite leaves
//   them alone. Whatever is not a regular file (a directory, a pipe, a device) is
//   treated the same way. No rewrite makes a file larger than that, so that what is
//   written can always be read back.
// - Writers of one file take turns, from reading it to having written it, under an
//   flock() on its folder; readers wait for a write under way. Each wait draws on the
//   caller's budget (LockBudget.h). A reader whose wait ends without the lock reads
//   unlocked: a replaced file is never seen half-written, the rename being atomic. A
//   writer whose wait ends so may still replace the file, as each batch reaches it
//   whole, but must not race another writer in place: that way it fails.
// - A rewrite reaches the file as one replacement, or not at all: a kill or a failure
//   leaves the old file or the new one, never a part of it. The new content goes to a temporary
//   file in the same folder, ".<name>.<6 letters or digits>.tmp", unnamed while it is written where
//   the file system allows. It is flushed to disk, named and renamed over the file, and its writer
//   holds an flock() on it throughout. A kill between naming and renaming leaves it behind; the
//   next batch written to a folder it may write removes every such file whose lock it gets, and so
//   never one that another running copy is still writing. The file keeps its permission bits and,
//   where allowed, its owner. A symbolic link is followed, and the file it points to is replaced;
//   the link stays. A rewrite that would not change the content does not touch the file. The one
//   exception: a file the user may write in a folder the user may not (say, beside a program
//   installed by the administrator) cannot have a new file beside it, so it is changed where it
//   lies. The kernel ends a write for a kill only between pages, so only the bytes that change are
//   written, in one write, and only when they lie within one page; a change that spans pages is
//   refused, whatever the file's size. A shorter content is padded with line ends to the old length
//   and the length is cut after that; a kill in between leaves the new settings followed by empty
//   lines, which then stay as such. A file whose rename fails though it may be written (a mount
//   point of its own, as containers mount single files) is changed in place too. A write the
//   file-size limit would cut short is refused before a byte changes, and so is one that grows the
//   file on a full disk where the file system can reserve room ahead (fallocate).
// - A write that cannot be made whole fails: a full disk, a file-size limit (the program
//   ignores SIGXFSZ, so the write reports the failure instead of ending the process).
// - A file that is read-only for the user is refused. The superuser passes every access
//   check, so for the superuser a file without its owner's write bit counts as read-only:
//   the refusal then does not depend on who runs the program.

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
