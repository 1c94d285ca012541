#include "MessageLocale.h"

QLocale localeForWords(const QList<QLocale> &userLocales, QLocale::Language language)
{
    for (const QLocale &locale : userLocales)
        if (locale.language() == language)
            return locale;
    return language == QLocale::English ? QLocale::c() : QLocale(language);
}
