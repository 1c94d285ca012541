#pragma once
// Replacing a file through a temporary file beside it: the new content is written to
// ".<name>.<6 letters or digits>.tmp" (unnamed while it is written where the file system
// allows), flushed, named and renamed over the file, so the file holds the old content
// or the new, never a part. The writer holds an flock() on its temporary file
// throughout; one that can be locked was left by a killed writer and may go.

#include <QByteArray>
#include <sys/stat.h>

// Removes the temporary files that killed writers left beside `target` in its folder
// `dir`, and never one that a running writer holds.
void removeStaleTempFiles(const QByteArray &dir, const QByteArray &target);

enum class Replaced {
    Done,
    Failed,     // the new content could not be made ready beside the file
    NotRenamed, // it was, but the rename over the file failed
};

// Puts `content` in place of `target` in its folder `dir`, having first removed what
// killed writers left there, and flushes the folder after the rename. `old` is the file being
// replaced, whose mode and, where allowed, owner the new one takes; null for a new file, which gets
// the mode any new file would. Unless Done, `target` is as it was and no temporary file is left.
Replaced replaceFile(const QByteArray &dir, const QByteArray &target, const QByteArray &content,
                     const struct stat *old);
