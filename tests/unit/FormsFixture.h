#pragma once
// What the tests of the windows set up: the program's services with stand-ins (the
// settings file alone in a temporary folder, the clock the windows read held where the
// test puts it when injected, the beeps counted), and the windows destroyed before any
// of them goes away. A member of the test object.

#include "DateTime.h"
#include "F_Asetukset.h"
#include "Forms.h"
#include "Settings.h"
#include "SpinEdit.h"
#include "StandInServices.h"
#include "ui_F_Asetukset.h"

#include <QDateTime>
#include <QFile>
#include <QLineEdit>
#include <QList>
#include <QPoint>
#include <QStringList>
#include <QTemporaryDir>

// Qt's offscreen screen is 800 x 800; there the strip starts at 170,254 and the settings
// dialog at 200,200 when nothing else is stored.
inline const QSize OffscreenScreen(800, 800);
inline const QPoint OffscreenStripStart(170, 254);
inline const QPoint OffscreenSettingsPlace(200, 200);

// The settings dialog's six fields in the order the target reads: day, month, year, hour,
// minute, second.
inline QList<TSpinEdit *> targetFields()
{
    auto &u = *Form_Asetukset->ui;
    return {u.Spin_Day, u.Spin_Month, u.Spin_Year, u.Spin_Hour, u.Spin_Min, u.Spin_Sec};
}

// What the six fields show, in that order.
inline QStringList targetTexts()
{
    QStringList texts;
    for (const TSpinEdit *spin : targetFields())
        texts << spin->text();
    return texts;
}

// Types the six texts into the fields, as a user would leave them, unclamped.
inline void typeTarget(const QStringList &texts)
{
    const QList<TSpinEdit *> spins = targetFields();
    for (int i = 0; i < spins.size(); ++i)
        spins[i]->lineEdit()->setText(texts[i]);
}

class FormsFixture
{
public:
    // Without a start the windows read the real clock.
    explicit FormsFixture(const QDateTime &start = QDateTime()) : now(start)
    {
        m_services.setSettingsFile(settingsPath());
        // The user's copy, where one is made or looked for, stays in the test's own folder.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        if (start.isValid())
            m_services.setClock([this] { return now; });
    }
    ~FormsFixture()
    {
        // Windows a test left write their settings at their end, and a tick may still
        // read the clock: both must still be there (the services go last).
        destroyForms();
    }
    FormsFixture(const FormsFixture &) = delete;
    FormsFixture &operator=(const FormsFixture &) = delete;

    QString folder() const { return m_dir.path(); }
    QString settingsPath() const { return m_dir.filePath(QStringLiteral("TAMZO.CFG")); }
    QString configHome() const { return m_config.path(); }
    // How many beeps sounded since the fixture's start.
    int beeps() const { return m_services.beeps(); }

    // The windows anew, as at the program's start.
    static void recreateForms()
    {
        destroyForms();
        createForms();
    }

    QDateTime now; // what the injected clock reads

private:
    StandInServices m_services;
    QTemporaryDir m_dir;
    QTemporaryDir m_config;
};
