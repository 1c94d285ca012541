#pragma once
// INI text, bytes in and bytes out: finding a key's value and setting one, everything
// else in the text left byte for byte as it was. No file is touched here.
//
// Text layout read and written:
// - The file is bytes; names and values are UTF-8 (invalid sequences read as U+FFFD).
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
//   name holds '=' or begins with '[', ';' or '#' (it would not read back as that key),
//   or when a name or value holds an unpaired UTF-16 surrogate, which UTF-8 cannot carry.

#include <QByteArray>
#include <QString>
#include <optional>

// The value text of a key in INI text; nothing when the section or the key is missing.
std::optional<QString> iniTextFind(const QByteArray &text, const QString &section,
                                   const QString &key);
// Sets a key's value text in INI text, adding the key and the section when needed; false,
// with the text untouched, for a name or value that would not read back.
bool iniTextWrite(QByteArray &text, const QString &section, const QString &key,
                  const QString &value);
