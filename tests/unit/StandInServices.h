#pragma once
// The program's services with stand-ins, for as long as the object lives: the beeps
// counted, the clock the test puts in (the system's until then), the settings file where
// the test keeps it. What was in force comes back at its end.

#include "Services.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <utility>

class StandInServices
{
public:
    StandInServices() : m_saved(installServices(standIns())) {}
    ~StandInServices() { installServices(std::move(m_saved)); }
    StandInServices(const StandInServices &) = delete;
    StandInServices &operator=(const StandInServices &) = delete;

    // How many beeps sounded since the start.
    int beeps() const { return m_beeps; }
    // An empty clock: the system's again.
    void setClock(std::function<QDateTime()> clock)
    {
        Services s = services();
        s.clock = std::move(clock);
        installServices(std::move(s));
    }
    void setSettingsFile(const QString &path)
    {
        Services s = services();
        s.settingsFile = path;
        installServices(std::move(s));
    }

private:
    Services standIns()
    {
        Services s;
        s.beep = [this] { ++m_beeps; };
        return s;
    }

    int m_beeps = 0;
    Services m_saved;
};
