#include "ExitWriter.h"

#include "Settings.h"

namespace
{
// By batch, so that their order is the batches'.
TExitWriter *writers[RunBatchCount] = {};
} // namespace

ExitRace &exitRace()
{
    // Never destroyed: the watchdog may still use it while the process's statics go.
    static ExitRace *const race = new ExitRace;
    return *race;
}

TExitWriter::TExitWriter(RunBatch batch) : m_batch(batch)
{
    writers[int(batch)] = this;
}

TExitWriter::~TExitWriter()
{
    if (writers[int(m_batch)] == this)
        writers[int(m_batch)] = nullptr;
}

void TExitWriter::FormDestroy()
{
    writeSettings(settingsFile(), settingsToWrite());
}

void TExitWriter::keepValues()
{
    exitRace().keep(m_batch, settingsToWrite());
}

QList<TExitWriter *> exitWriters()
{
    QList<TExitWriter *> alive;
    for (TExitWriter *writer : writers)
        if (writer)
            alive.append(writer);
    return alive;
}
