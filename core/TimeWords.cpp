#include "TimeWords.h"

#include <QCoreApplication>
#include <limits>

namespace
{
struct UnitWords {
    const char *one;
    const char *many;
};

// In the order of TimeUnit. English in the source: the words read right untranslated.
constexpr UnitWords Units[] = {
    {QT_TRANSLATE_N_NOOP("TimeWords", "%n day"), QT_TRANSLATE_N_NOOP("TimeWords", "%n days")},
    {QT_TRANSLATE_N_NOOP("TimeWords", "%n hour"), QT_TRANSLATE_N_NOOP("TimeWords", "%n hours")},
    {QT_TRANSLATE_N_NOOP("TimeWords", "%n minute"), QT_TRANSLATE_N_NOOP("TimeWords", "%n minutes")},
    {QT_TRANSLATE_N_NOOP("TimeWords", "%n second"), QT_TRANSLATE_N_NOOP("TimeWords", "%n seconds")},
};
} // namespace

QString countInWords(qint64 count, TimeUnit unit)
{
    const UnitWords &words = Units[int(unit)];
    // %n takes an int: a count of days up to the year 9999 fits with room to spare.
    const int n = int(qBound<qint64>(0, count, qint64(std::numeric_limits<int>::max())));
    return QCoreApplication::translate("TimeWords", n == 1 ? words.one : words.many, nullptr, n);
}

QString listInWords(const QStringList &items)
{
    if (items.isEmpty())
        return QString();
    QString list = items.first();
    for (qsizetype i = 1; i < items.size(); ++i) {
        list = i + 1 == items.size()
                   ? QCoreApplication::translate("TimeWords", "%1 and %2").arg(list, items[i])
                   : QCoreApplication::translate("TimeWords", "%1, %2").arg(list, items[i]);
    }
    return list;
}
