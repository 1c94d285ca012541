#pragma once
// What a window writes when the run ends, as the exit sees it: the exit writes its
// writers and knows nothing else of the windows. Each window that keeps settings is one
// writer, with a batch of its own; the batches' order (ExitRace.h) is the order every
// ending writes them in: the exit, the session's save, the end without the exit and the
// signal's watchdog.

#include "ExitRace.h"
#include "IniFile.h"

#include <QList>

// The run's values and who writes them: one for the process.
ExitRace &exitRace();

class TExitWriter
{
public:
    TExitWriter(const TExitWriter &) = delete;
    TExitWriter &operator=(const TExitWriter &) = delete;

    RunBatch batch() const { return m_batch; }
    // The keys the window writes, with their values now, in its order.
    virtual QList<IniEntry> settingsToWrite() const = 0;
    // The window's destruction handler: writes those keys to the settings file. The
    // window stays; a failure is thrown.
    void FormDestroy();

protected:
    // A window is a writer from its construction to its destruction.
    explicit TExitWriter(RunBatch batch);
    virtual ~TExitWriter();
    // Gives the exit's watchdog the values as they are now; after every change.
    void keepValues();

private:
    const RunBatch m_batch;
};

// The writers alive, in the order they write.
QList<TExitWriter *> exitWriters();
