#pragma once
// Our own words in the user's language: a translation of ours is loaded when one matches
// the languages the user asks for, else the words stay English. The texts of the windows
// and dialogs are not ours to translate and stay as they are.

#include <QLocale>

// After the application object, before any window. The translations lie in the folder
// "translations" beside the program (a build tree, a copied program) or where the
// installation puts them under its share folder, found from the program's own place.
void installTranslations();

// The locale for the dates in our words, which speaks the language of the words: the
// user's own where it does, else one that does (see MessageLocale.h).
QLocale wordsLocale();
