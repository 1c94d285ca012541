// Checks parseIniInteger() against the reading rules of Numbers.h, with a parser written
// here from those rules. Input: text as UTF-8, or as UTF-16 when its first byte is 0xFE
// (so unpaired surrogates and any code unit are tried too).

#include "Numbers.h"

#include <QString>
#include <QStringDecoder>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace
{

std::optional<int> reference(QString text)
{
    if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X'))
        text = u'$' + text.mid(2);
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    const QString rest = text.mid(i);
    if (rest.startsWith(u'$')) {
        QString digits = rest.mid(1);
        if (digits.isEmpty())
            return std::nullopt;
        for (const QChar c : digits)
            if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
                return std::nullopt;
        while (digits.size() > 1 && digits[0] == u'0')
            digits.remove(0, 1);
        if (digits.size() > 8)
            return std::nullopt;
        bool ok = false;
        const quint32 pattern = digits.toUInt(&ok, 16);
        return ok ? std::optional<int>(qint32(pattern)) : std::nullopt;
    }
    qsizetype j = 0;
    bool negative = false;
    if (j < rest.size() && (rest[j] == u'+' || rest[j] == u'-'))
        negative = rest[j++] == u'-';
    if (j == rest.size())
        return std::nullopt;
    long long magnitude = 0;
    for (; j < rest.size(); ++j) {
        if (rest[j] < u'0' || rest[j] > u'9')
            return std::nullopt;
        magnitude = std::min(magnitude * 10 + (rest[j].unicode() - u'0'), 1LL << 40);
    }
    const long long value = negative ? -magnitude : magnitude;
    if (value < -2147483648LL || value > 2147483647LL)
        return std::nullopt;
    return int(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString text;
    if (size > 0 && data[0] == 0xFE) {
        for (size_t i = 1; i + 1 < size; i += 2)
            text += QChar(char16_t(data[i] | data[i + 1] << 8));
    } else {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom |
                                                         QStringDecoder::Flag::Stateless);
        text = decoder(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    }
    int value = 0x5A5A5A5A;
    const bool ok = parseIniInteger(text, value);
    const std::optional<int> expected = reference(text);
    if (ok != expected.has_value() || (ok && value != *expected) || (!ok && value != 0x5A5A5A5A)) {
        std::fprintf(stderr, "parseIniInteger disagrees with the rules: ok %d value %d\n", ok,
                     value);
        std::abort();
    }
    return 0;
}
