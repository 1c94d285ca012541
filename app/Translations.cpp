#include "Translations.h"

#include "MessageLocale.h"

#include <QCoreApplication>
#include <QDir>
#include <QTranslator>

namespace
{
// The language of our words in this run.
QLocale::Language wordsLanguage = QLocale::English;

// TAMZO_TRANSLATIONS_FROM_PROGRAM: the installed folder, relative to the installed program.
QStringList translationFolders()
{
    const QDir program(QCoreApplication::applicationDirPath());
    return {program.filePath(QStringLiteral("translations")),
            QDir::cleanPath(program.filePath(QStringLiteral(TAMZO_TRANSLATIONS_FROM_PROGRAM)))};
}

// The user's locales that may write a date: the one the C library takes for dates
// (LC_ALL, LC_TIME, LANG) first, then the one Qt takes for the user's (which LANGUAGE
// may name). Built from their names alone, so they need no locale generated on the system.
QList<QLocale> userLocales()
{
    QString forDates;
    for (const char *name : {"LC_ALL", "LC_TIME", "LANG"}) {
        forDates = qEnvironmentVariable(name);
        if (!forDates.isEmpty())
            break;
    }
    QList<QLocale> locales;
    if (!forDates.isEmpty())
        locales << QLocale(forDates);
    locales << QLocale(QLocale::system().name());
    return locales;
}
} // namespace

void installTranslations()
{
    // The user's languages in order of preference; English, or none, is where our words
    // already are.
    for (const QString &name : QLocale::system().uiLanguages()) {
        const QLocale::Language language = QLocale(name).language();
        if (language == QLocale::English || language == QLocale::C ||
            language == QLocale::AnyLanguage)
            return;
        const QString file = QStringLiteral("tamzo_") + QLocale::languageToCode(language);
        for (const QString &folder : translationFolders()) {
            auto *translator = new QTranslator(QCoreApplication::instance());
            if (translator->load(file, folder)) {
                QCoreApplication::installTranslator(translator);
                wordsLanguage = language;
                return;
            }
            delete translator;
        }
    }
}

QLocale wordsLocale()
{
    return localeForWords(userLocales(), wordsLanguage);
}
