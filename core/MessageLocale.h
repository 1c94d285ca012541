#pragma once
// One language per message: the locale that writes the dates in a message whose words are
// in a given language.

#include <QList>
#include <QLocale>

// The first of the user's locales that speaks `language`; else that language's own
// locale. English words with no English locale of the user's take the C locale's dates,
// which are English too ("Tuesday, 15 December 2026 14:05:09").
QLocale localeForWords(const QList<QLocale> &userLocales, QLocale::Language language);
