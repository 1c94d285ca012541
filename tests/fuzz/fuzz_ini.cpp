// Checks the INI text service against what IniText.h promises, with a reader of the same
// rules written here from the header's description, not from the service's code.
//
// Input: the file's text, then optionally "\xFF\xFF" section "\xFF\xFF" key "\xFF\xFF"
// value for a write; without them the write goes to a key the text already holds (or
// to [Tamzo] Day), picked by the input's last byte.
//
// Promises checked: every key of the text reads as the reference reads it; a write of
// names that read back succeeds, and then the key reads back as written, no other key
// changes, and writing it again changes no byte; a write of names that would not read
// back fails and leaves the text alone.

#include "IniFile.h"

#include <QList>
#include <QString>
#include <QStringDecoder>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace
{

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "promise broken: %s\n", what);
        std::abort();
    }
}

QString utf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom |
                                                     QStringDecoder::Flag::Stateless);
    return decoder(bytes);
}

bool blank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f';
}

QString trim(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && blank(s[b]))
        ++b;
    while (e > b && blank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

bool sameName(const QString &a, const QString &b)
{
    return a.toCaseFolded() == b.toCaseFolded();
}

struct Pair {
    QString section;
    QString key;
};

// The file as the header describes it: lines of bytes split at LF, a CR before the LF
// dropped, a BOM skipped at the very start only.
struct Reference {
    struct Line {
        enum { Other, Header, Key } kind = Other;
        QString name;
        QString folded; // the name case-folded, for matching
        QString value;
    };
    QList<Line> lines;

    explicit Reference(QByteArray text)
    {
        if (text.startsWith("\xEF\xBB\xBF"))
            text.remove(0, 3);
        for (QByteArray raw : text.split('\n')) {
            Line line;
            const QString s = utf8(raw);
            // split() yields the pieces between LFs; only a piece followed by an LF had
            // its CR belong to the line end, and a CR is blank anyway once trimmed.
            const QString t = trim(s);
            if (t.isEmpty() || t[0] == u';' || t[0] == u'#') {
                // comment or blank
            } else if (t[0] == u'[') {
                const qsizetype close = t.indexOf(u']', 1);
                line.kind = Line::Header;
                line.name = trim(t.mid(1, close < 0 ? -1 : close - 1));
            } else if (const qsizetype eq = s.indexOf(u'='); eq >= 0) {
                line.kind = Line::Key;
                line.name = trim(s.left(eq));
                line.value = trim(s.mid(eq + 1));
            }
            line.folded = line.name.toCaseFolded();
            lines << line;
        }
    }

    std::optional<QString> find(const QString &section, const QString &key) const
    {
        const QString s = trim(section).toCaseFolded(), k = trim(key).toCaseFolded();
        if (s.isEmpty() || k.isEmpty())
            return std::nullopt;
        bool inside = false;
        for (const Line &line : lines) {
            if (line.kind == Line::Header) {
                if (inside)
                    return std::nullopt; // only the first section of the name counts
                inside = line.folded == s;
            } else if (inside && line.kind == Line::Key && line.folded == k) {
                return line.value;
            }
        }
        return std::nullopt;
    }

    QList<Pair> pairs() const
    {
        QList<Pair> all;
        QString section;
        bool any = false;
        for (const Line &line : lines) {
            if (line.kind == Line::Header) {
                section = line.name;
                any = true;
            } else if (any && line.kind == Line::Key) {
                all.append({section, line.name});
            }
            if (all.size() >= 64)
                break;
        }
        return all;
    }
};

// Names and values that read back as themselves.
bool writable(const QString &section, const QString &key, const QString &value)
{
    const QString s = trim(section), k = trim(key), v = trim(value);
    const auto lineBreak = [](const QString &x) { return x.contains(u'\n') || x.contains(u'\r'); };
    return !s.isEmpty() && !k.isEmpty() && !lineBreak(s) && !lineBreak(k) && !lineBreak(v) &&
           !s.contains(u']') && !k.contains(u'=') && k[0] != u'[' && k[0] != u';' && k[0] != u'#';
}

QList<QByteArray> splitInput(const QByteArray &input)
{
    QList<QByteArray> parts;
    qsizetype from = 0;
    for (qsizetype at; (at = input.indexOf("\xFF\xFF", from)) >= 0; from = at + 2)
        parts << input.sliced(from, at - from);
    parts << input.sliced(from);
    return parts;
}

void readsAsReference(const QByteArray &text, const Reference &ref, const QList<Pair> &asked)
{
    for (const Pair &p : asked)
        check(iniTextFind(text, p.section, p.key) == ref.find(p.section, p.key),
              "a key reads as the reference reads it");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<QByteArray> parts = splitInput(input);
    const QByteArray text = parts[0];
    const Reference before(text);

    Pair target{QStringLiteral("Tamzo"), QStringLiteral("Day")};
    QString value;
    const QList<Pair> existing = before.pairs();
    if (parts.size() >= 4) {
        target = {utf8(parts[1]), utf8(parts[2])};
        value = utf8(parts[3]);
    } else {
        const int pick = size ? data[size - 1] : 0;
        if (!existing.isEmpty())
            target = existing[pick % existing.size()];
        value = QStringLiteral("x") + QString::number(pick);
    }

    QList<Pair> asked = existing;
    asked << target << Pair{QStringLiteral("Tamzo"), QStringLiteral("Day")};
    readsAsReference(text, before, asked);

    QByteArray written = text;
    const bool ok = iniTextWrite(written, target.section, target.key, value);
    check(ok == writable(target.section, target.key, value),
          "a write succeeds exactly when its names and value read back");
    if (!ok) {
        check(written == text, "a refused write leaves the text alone");
        return 0;
    }

    const Reference after(written);
    check(after.find(target.section, target.key) == trim(value),
          "the written key reads back as written");
    QList<Pair> all = existing + after.pairs();
    for (const Pair &p : all)
        if (!(sameName(trim(p.section), trim(target.section)) &&
              sameName(trim(p.key), trim(target.key))))
            check(after.find(p.section, p.key) == before.find(p.section, p.key),
                  "no other key changes");
    all << target;
    readsAsReference(written, after, all);

    QByteArray again = written;
    check(iniTextWrite(again, target.section, target.key, value) && again == written,
          "writing the same value again changes no byte");
    return 0;
}
