#include "Numbers.h"

#include <limits>

bool parseDecimal(QStringView text, int &value)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    if (i == n)
        return false;
    constexpr qint64 Max = std::numeric_limits<int>::max();
    qint64 magnitude = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        magnitude = magnitude * 10 + (c - u'0');
        if (magnitude > Max + 1)
            return false;
    }
    if (!negative && magnitude > Max)
        return false;
    value = int(negative ? -magnitude : magnitude);
    return true;
}

namespace
{
bool isHexDigit(QChar c, int &digit)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        digit = u - '0';
    else if (u >= 'a' && u <= 'f')
        digit = u - 'a' + 10;
    else if (u >= 'A' && u <= 'F')
        digit = u - 'A' + 10;
    else
        return false;
    return true;
}
} // namespace

bool parseIniInteger(const QString &input, int &value)
{
    const bool cStyleHex = input.size() > 2 && input[0] == QLatin1Char('0') &&
                           (input[1] == QLatin1Char('x') || input[1] == QLatin1Char('X'));
    const QString text = cStyleHex ? QStringLiteral("$") + input.sliced(2) : input;

    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    if (i < n && text[i] == QLatin1Char('$')) {
        if (++i == n)
            return false;
        quint32 pattern = 0;
        int significant = 0;
        for (; i < n; ++i) {
            int digit = 0;
            if (!isHexDigit(text[i], digit))
                return false;
            if (significant > 0 || digit != 0)
                ++significant;
            if (significant > 8)
                return false;
            pattern = pattern * 16 + quint32(digit);
        }
        value = qint32(pattern);
        return true;
    }

    return parseDecimal(text, value);
}
