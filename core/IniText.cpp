#include "IniText.h"

#include <QByteArrayView>
#include <QStringDecoder>

namespace
{

const QByteArray Bom("\xEF\xBB\xBF");

bool isBlank(char32_t c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

constexpr char32_t codeOf(char c)
{
    return char32_t(uchar(c));
}

constexpr char32_t codeOf(QChar c)
{
    return c.unicode();
}

// Bytes of the file and names given as text are trimmed of the same blanks, so a name
// trimmed here matches the name read back.
template <typename Text> Text trimmed(Text text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(codeOf(text[begin])))
        ++begin;
    while (end > begin && isBlank(codeOf(text[end - 1])))
        --end;
    return text.sliced(begin, end - begin);
}

// QString::fromUtf8() drops a leading U+FEFF as a byte-order mark; inside the file
// only its very first bytes can be one, so names and values keep theirs.
QString decodeUtf8(QByteArrayView raw)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom |
                                                     QStringDecoder::Flag::Stateless);
    return decoder(raw);
}

bool sameName(QByteArrayView raw, const QString &name)
{
    return decodeUtf8(raw).compare(name, Qt::CaseInsensitive) == 0;
}

// One line: its content is [start, end), its line end [end, next).
struct Line {
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype next = 0;
};

enum class LineKind { Other, Header, Key };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    QByteArrayView name;
    qsizetype valueStart = 0; // first non-blank byte after '=', an offset into the file
};

ParsedLine parseLine(const QByteArray &data, const Line &line)
{
    const QByteArrayView content(data.constData() + line.start, line.end - line.start);
    ParsedLine parsed;
    qsizetype i = 0;
    while (i < content.size() && isBlank(content[i]))
        ++i;
    if (i == content.size() || content[i] == ';' || content[i] == '#')
        return parsed;
    if (content[i] == '[') {
        qsizetype close = content.indexOf(']', i + 1);
        if (close < 0)
            close = content.size();
        parsed.kind = LineKind::Header;
        parsed.name = trimmed(content.sliced(i + 1, close - i - 1));
        return parsed;
    }
    const qsizetype equals = content.indexOf('=');
    if (equals < 0)
        return parsed;
    qsizetype value = equals + 1;
    while (value < content.size() && isBlank(content[value]))
        ++value;
    parsed.kind = LineKind::Key;
    parsed.name = trimmed(content.first(equals));
    parsed.valueStart = line.start + value;
    return parsed;
}

qsizetype bodyStart(const QByteArray &data)
{
    return data.startsWith(Bom) ? Bom.size() : 0;
}

// Where a section and a key sit in the file. One pass, stopping at the key.
struct Location {
    bool sectionFound = false;
    Line header;
    bool keyFound = false;
    Line keyLine;
    qsizetype valueStart = 0;
    bool hasKeyLine = false;
    Line lastKeyLine;
};

Location locate(const QByteArray &data, const QString &section, const QString &key)
{
    Location where;
    qsizetype pos = bodyStart(data);
    const qsizetype size = data.size();
    while (pos < size) {
        Line line;
        line.start = pos;
        const qsizetype newline = data.indexOf('\n', pos);
        if (newline < 0) {
            line.end = line.next = size;
        } else {
            line.next = newline + 1;
            line.end = (newline > pos && data[newline - 1] == '\r') ? newline - 1 : newline;
        }
        pos = line.next;

        const ParsedLine parsed = parseLine(data, line);
        if (parsed.kind == LineKind::Header) {
            if (where.sectionFound)
                break; // the first section of the name has ended
            if (sameName(parsed.name, section)) {
                where.sectionFound = true;
                where.header = line;
            }
        } else if (parsed.kind == LineKind::Key && where.sectionFound) {
            where.hasKeyLine = true;
            where.lastKeyLine = line;
            if (sameName(parsed.name, key)) {
                where.keyFound = true;
                where.keyLine = line;
                where.valueStart = parsed.valueStart;
                break;
            }
        }
    }
    return where;
}

QByteArray lineEndStyle(const QByteArray &data)
{
    const qsizetype start = bodyStart(data);
    const qsizetype newline = data.indexOf('\n', start);
    if (newline > start && data[newline - 1] == '\r')
        return QByteArrayLiteral("\r\n");
    return QByteArrayLiteral("\n");
}

// The file's content with the key set; every byte outside the changed line is kept.
QByteArray withValue(const QByteArray &data, const QString &section, const QString &key,
                     const QString &value)
{
    const Location where = locate(data, section, key);
    const QByteArray eol = lineEndStyle(data);
    const QByteArray keyLine = key.toUtf8() + '=' + value.toUtf8();
    QByteArray out;
    out.reserve(data.size() + keyLine.size() + section.size() * 3 + 16);

    if (where.keyFound) {
        out.append(QByteArrayView(data).first(where.valueStart));
        out.append(value.toUtf8());
        out.append(QByteArrayView(data).sliced(where.keyLine.end));
    } else if (where.sectionFound) {
        const Line &after = where.hasKeyLine ? where.lastKeyLine : where.header;
        out.append(QByteArrayView(data).first(after.next));
        if (after.next == after.end)
            out.append(eol);
        out.append(keyLine);
        out.append(eol);
        out.append(QByteArrayView(data).sliced(after.next));
    } else {
        out.append(data);
        if (data.size() > bodyStart(data) && !data.endsWith('\n'))
            out.append(eol);
        out.append('[' + section.toUtf8() + ']');
        out.append(eol);
        out.append(keyLine);
        out.append(eol);
    }
    return out;
}

bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// Text that would not read back as itself: a line break ends the line, and an unpaired
// surrogate has no UTF-8 form (the encoder would put '?' in its place).
bool unwritable(const QString &text)
{
    return hasLineBreak(text) || !QStringView(text).isValidUtf16();
}

// Names that would not read back as themselves are refused.
bool validNames(const QString &section, const QString &key)
{
    if (section.isEmpty() || key.isEmpty() || unwritable(section) || unwritable(key))
        return false;
    if (section.contains(QLatin1Char(']')) || key.contains(QLatin1Char('=')))
        return false;
    const QChar first = key.front();
    return first != QLatin1Char('[') && first != QLatin1Char(';') && first != QLatin1Char('#');
}

} // namespace

std::optional<QString> iniTextFind(const QByteArray &text, const QString &section,
                                   const QString &key)
{
    const QString sectionName = trimmed(section);
    const QString keyName = trimmed(key);
    if (sectionName.isEmpty() || keyName.isEmpty())
        return std::nullopt;
    const Location where = locate(text, sectionName, keyName);
    if (!where.keyFound)
        return std::nullopt;
    const QByteArrayView value(text.constData() + where.valueStart,
                               where.keyLine.end - where.valueStart);
    return decodeUtf8(trimmed(value));
}

bool iniTextWrite(QByteArray &text, const QString &section, const QString &key,
                  const QString &value)
{
    const QString sectionName = trimmed(section);
    const QString keyName = trimmed(key);
    const QString valueText = trimmed(value);
    if (!validNames(sectionName, keyName) || unwritable(valueText))
        return false;
    text = withValue(text, sectionName, keyName, valueText);
    return true;
}
