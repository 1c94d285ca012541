#pragma once
// The INI file service behind the settings file: keys are read one per call and written
// in batches, one replacement of the file per batch, everything else in the file left
// byte for byte as it was. The text editing (bytes in, bytes out) is apart from the file
// handling, so each can be checked on its own.
//
// Text layout read and written:
// - The file is bytes; names and values are UTF-8 (invalid sequences read as U+FFFD; an
//   unpaired surrogate, which UTF-8 cannot carry, is written as '?').
//   A UTF-8 byte-order mark at the very start of the file is skipped when reading and
//   kept when writing; anywhere else, a name or value starting with U+FEFF keeps it.
// - Lines end at LF; a CR right before the LF belongs to the line end. New lines take
//   the style of the file's first line end (CRLF or LF); LF for a file that has none.
// - Blanks are space, tab, CR, VT and FF. They are trimmed around section names, key
//   names and values, and leading blanks before '[', ';' and '#' are allowed.
// - A line whose first non-blank character is ';' or '#' is a comment. One whose first
//   non-blank character is '[' starts a section; the name runs to the first ']' or, when
//   there is none, to the line end, and text after the ']' is ignored. Any other line
//   holding '=' is a key line: the key is the text before the first '=', the value all
//   the text after it. Lines of any other kind, and lines before the first section,
//   belong to no key; they are kept as they are.
// - Comments are whole lines only, and quotes are not interpreted: "Day=5 ;x" has the
//   value "5 ;x" and Day="5" the value "5" with its quotes.
// - Section and key names match without regard to letter case (Unicode case folding).
// - Duplicates: the first section of a name and the first key of a name in it win,
//   for reads and for writes. Keys of a later section of the same name are not seen.
// - NUL bytes and other binary are ordinary characters; they never end a line or a
//   value. Lines may be of any length.
// - Files over MaxIniFileSize bytes are not settings files: reads give empty, writes
//   fail and leave them alone. Whatever is not a regular file (a directory, a pipe, a
//   device) is treated the same way.
//
// Writing:
// - A key that exists keeps its line: the text up to the '=' and the blanks after it
//   stay, the value is replaced, trailing blanks after the old value go, the line end
//   stays.
// - A new key gets a "Key=Value" line right after the last key line of its section (after
//   the header when the section has none), so comments and blank lines that close the
//   section stay below it. A new section is appended at the end of the file as "[Name]"
//   and its first key line, with no blank line before it. Every line the service adds
//   ends with a line end; when the line it follows had none (the file's last line), that
//   line gets one.
// - Values are trimmed of blanks before they are written. A write, and with it its
//   whole batch, fails without touching the file when a name is empty after trimming,
//   when a name or value holds a CR or LF, when a section name holds ']', or when a key
//   name holds '=' or begins with '[', ';' or '#' (it would not read back as that key).
// - A batch of writes is applied to the text in order and reaches the file as one
//   replacement, or not at all: a kill or a failure leaves the old file or the new one,
//   never a part of the batch. The new content goes to a temporary file in the same
//   folder, ".<name>.<6 letters or digits>.tmp", unnamed while it is written where the
//   file system allows. It is flushed to disk, named and renamed over the file, and its
//   writer holds an flock() on it throughout. A kill between naming and renaming leaves
//   it behind; the next batch written to a folder it may write removes every such file
//   whose lock it gets, and so never one that another running copy is still writing.
//   The file keeps its permission bits and, where allowed, its owner. A symbolic link is
//   followed, and the file it points to is replaced; the link stays. A batch that would
//   not change the content does not touch the file.
//   The one exception: a file the user may write in a folder the user may not (say,
//   beside a program installed by the administrator) cannot have a new file beside it,
//   so it is rewritten in place by one write at its start, a shorter content padded with
//   line ends to the old length, and the length is cut after that. A kill in between
//   leaves the new settings followed by empty lines, which then stay as such. The
//   kernel ends a write for a kill only between pages, so this holds for files of up to
//   a page (4 KiB); a settings file is a few hundred bytes. A write the file-size limit
//   would cut short is refused before a byte changes, and so is one that grows the file
//   on a full disk where the file system can reserve room ahead (fallocate).
// - A write that cannot be made whole fails: a full disk, a file-size limit (the program
//   ignores SIGXFSZ, so the write reports the failure instead of ending the process).
// - A file that is read-only for the user is refused. The superuser passes every access
//   check, so for the superuser a file without its owner's write bit counts as read-only:
//   the refusal then does not depend on who runs the program.

#include <QList>
#include <QString>
#include <optional>

// The largest file the service parses.
constexpr qint64 MaxIniFileSize = 16 * 1024 * 1024;

// The text editing alone, by the rules above.
// The value text of a key in INI text; nothing when the section or the key is missing.
std::optional<QString> iniTextFind(const QByteArray &text, const QString &section,
                                   const QString &key);
// Sets a key's value text in INI text, adding the key and the section when needed; false,
// with the text untouched, for a name or value that would not read back.
bool iniTextWrite(QByteArray &text, const QString &section, const QString &key,
                  const QString &value);

struct IniEntry {
    QString section;
    QString key;
    QString value;
};

// The value text of a key; nothing when the file, the section or the key is missing or
// the file cannot be read.
std::optional<QString> iniFindString(const QString &path, const QString &section,
                                     const QString &key);
// The value text of a key, empty when it is missing.
QString iniReadString(const QString &path, const QString &section, const QString &key);
// Sets the keys' value texts in order, creating the file and the sections when needed,
// with one replacement of the file; false when the file could not be written (it is then
// as it was, and none of the keys is written).
bool iniWriteStrings(const QString &path, const QList<IniEntry> &entries);
// A batch of one.
bool iniWriteString(const QString &path, const QString &section, const QString &key,
                    const QString &value);

// Reads an integer from value text: "0x"/"0X" before more text stands for "$"; leading
// spaces are skipped; "$" and 1..8 significant hexadecimal digits give a 32-bit pattern
// read as signed, or an optional sign and decimal digits give a value in the int range.
// The whole text must be used. False, with value untouched, when the text does not parse.
bool parseIniInteger(const QString &text, int &value);

// An INI file known by its path. Every read is its own call of the service and sees the
// file as it is on disk. Writes are gathered and reach the file together at UpdateFile(),
// so one window's settings are saved whole or not at all; writes not yet committed are
// not seen by reads and are dropped with the object.
class TIniFile
{
public:
    explicit TIniFile(const QString &fileName) : m_fileName(fileName) {}

    QString FileName() const { return m_fileName; }

    // The default when the key is missing; an empty value stays empty.
    QString ReadString(const QString &section, const QString &key,
                       const QString &defaultValue) const;
    // The default when the value is missing or does not parse.
    int ReadInteger(const QString &section, const QString &key, int defaultValue) const;
    // Read as an integer with 0 or 1 as the default; anything but 0 is true.
    bool ReadBool(const QString &section, const QString &key, bool defaultValue) const;

    // Gathered for UpdateFile().
    void WriteString(const QString &section, const QString &key, const QString &value);
    // Plain decimal, "-" for negative values.
    void WriteInteger(const QString &section, const QString &key, int value);
    // "1" or "0".
    void WriteBool(const QString &section, const QString &key, bool value);
    // Writes the gathered keys, in the order they were given, with one replacement of the
    // file, and forgets them. Throws TamzoError("Unable to write to <full path>") when
    // the file could not be written; it is then as it was.
    void UpdateFile();

private:
    QString m_fileName;
    QList<IniEntry> m_pending;
};

// "TAMZO.CFG" in the folder of the running executable, whatever the working directory.
QString settingsFilePath();
