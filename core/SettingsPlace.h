#pragma once
// Where a user's settings file is read and written. The file beside the program comes
// first. Where the user can write it by neither of its ways (the file and its folder are
// both closed to the user, or the file system is mounted read-only), as beside a program
// the administrator installed, the user keeps a copy of it under the XDG config home:
// the program folder's path repeated under <config home>/tamzo, so that two programs in
// two folders keep two copies. The copy is made at the first write that needs it, from
// the file beside the program, every other section and line kept.
//
// Once the copy exists it is this user's file: reads and writes both take it, whatever
// becomes of the folder, so that what a start reads is what the exit before it wrote.
// Without a config home (no absolute $XDG_CONFIG_HOME, no absolute $HOME) there is no
// copy, and the file beside the program is the only place, as it always was.

#include "FileRewrite.h"

#include <QString>
#include <functional>

// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config when $HOME is one;
// empty when neither is.
QString configHome();

// The user's copy of the file `name` of a program in the absolute folder `folder`:
// <config home>/tamzo<folder>/<name>, so /usr/lib/tamzo keeps
// ~/.config/tamzo/usr/lib/tamzo/TAMZO.CFG. Empty without a config home or for a
// relative folder.
QString userCopyPath(const QString &folder, const QString &name);

// Whether the user can write the file beside the program by one of its ways: the file
// in place, or a new one in its folder; never on a read-only file system.
bool writableBeside(const WriteAccess &beside);

class SettingsPlace
{
public:
    // What the user may do at a path; writeAccess() but in tests.
    using Probe = std::function<WriteAccess(const QString &)>;

    // `copy` empty: the file beside the program alone.
    explicit SettingsPlace(const QString &beside, const QString &copy = QString(),
                           Probe probe = writeAccess);

    QString beside() const { return m_beside; }
    QString copy() const { return m_copy; }

    // The copy when it exists, else the file beside the program.
    QString readPath() const;
    // The file a write takes now: the copy once it exists; else the file beside the
    // program while writableBeside(); else the copy, where there is one, its folders
    // made first where they are missing (0700, as the XDG rules ask).
    QString prepareWrite() const;
    // What `path` starts from when it is missing: the file beside the program for the
    // copy, nothing for the file itself.
    QString startingPoint(const QString &path) const;

private:
    QString m_beside;
    QString m_copy;
    Probe m_probe;
};
