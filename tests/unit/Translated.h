#pragma once
// Our words in another language for the length of a test: the program's own translation
// as the build made it (TAMZO_QM_DIR), installed while the object lives. An empty
// language installs none: the words stay English.

#include <QCoreApplication>
#include <QTranslator>

class Translated
{
public:
    explicit Translated(const QString &language)
    {
        if (language.isEmpty())
            return;
        m_loaded =
            m_translator.load(QStringLiteral("tamzo_") + language, QStringLiteral(TAMZO_QM_DIR));
        if (m_loaded)
            QCoreApplication::installTranslator(&m_translator);
    }
    ~Translated()
    {
        if (m_loaded)
            QCoreApplication::removeTranslator(&m_translator);
    }
    Translated(const Translated &) = delete;
    Translated &operator=(const Translated &) = delete;

    // Whether the language asked for was found: false for none asked.
    bool loaded() const { return m_loaded; }

private:
    QTranslator m_translator;
    bool m_loaded = false;
};
