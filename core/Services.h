#pragma once
// What the program takes from the world around it, one seam each: the clock, the beep and
// the place of the settings file. main() installs the real ones at its start; a test's
// fixture installs stand-ins, and puts back what it found when it ends.

#include <QDateTime>
#include <QString>
#include <functional>

struct Services {
    // The local clock, with milliseconds. Empty: the system clock, read directly.
    std::function<QDateTime()> clock;
    // The standard system beep. Empty: silence.
    std::function<void()> beep;
    // The settings file beside the executable. Empty: the running executable's folder.
    QString settingsFile;
};

// The services in force.
const Services &services();
// Puts a set in force; returns the one it replaces.
Services installServices(Services replacement);
