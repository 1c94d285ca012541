#pragma once
// The application object: errors that escape an event handler end up in the
// standard error box and the program goes on.

#include "Error.h"

#include <QApplication>

// The standard error box: error icon, the application title, the message and a full stop.
void showErrorBox(const QString &message);

// Shows an error that escaped an event handler; used by notify() and by code that
// runs outside the event loop, such as window destruction.
void handleException(const std::exception &e);

class TApplication : public QApplication
{
public:
    TApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// The environment defaults the program runs with, all set here and before the
// application object exists. A variable the user has set keeps the user's value,
// except for Qt's automatic scaling by the screen's resolution, which would break the
// pixel layouts; a scale factor the user sets is Qt's to apply.
void applyPlatformDefaults();

// Whether the user asks Qt to scale the windows: QT_SCALE_FACTOR, or one of the
// factors of QT_SCREEN_SCALE_FACTORS, is a number other than 1.
bool userScalesWindows();
bool scalesWindows(const QByteArray &scaleFactor, const QByteArray &screenScaleFactors);
