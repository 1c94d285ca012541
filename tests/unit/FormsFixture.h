#pragma once
// What the tests of the windows set up: the settings file alone in a temporary folder,
// the clock the windows read (held where the test puts it, when injected), and the
// windows destroyed before either goes away. A member of the test object.

#include "DateTime.h"
#include "Forms.h"
#include "Settings.h"

#include <QDateTime>
#include <QTemporaryDir>

class FormsFixture
{
public:
    // Without a start the windows read the real clock.
    explicit FormsFixture(const QDateTime &start = QDateTime()) : now(start)
    {
        setSettingsFileForTesting(settingsPath());
        if (start.isValid())
            setClockForTesting([this] { return now; });
    }
    ~FormsFixture()
    {
        // Windows a test left write their settings at their end, and a tick may still
        // read the clock: both must still be there.
        destroyForms();
        setClockForTesting({});
    }
    FormsFixture(const FormsFixture &) = delete;
    FormsFixture &operator=(const FormsFixture &) = delete;

    QString folder() const { return m_dir.path(); }
    QString settingsPath() const { return m_dir.filePath(QStringLiteral("TAMZO.CFG")); }

    // The windows anew, as at the program's start.
    static void recreateForms()
    {
        destroyForms();
        createForms();
    }

    QDateTime now; // what the injected clock reads

private:
    QTemporaryDir m_dir;
};
