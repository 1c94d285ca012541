#pragma once
// The run's values and who writes them at the end. The event loop's exit writes each
// window's keys as one batch (the settings dialog's, then the strip's); when that exit
// cannot get going (Qt blocked in a call to the X server or the bus), a watchdog thread
// that needs no GUI writes the same batches from a copy the windows keep up to date.
// Exactly one of the two writes each batch, never both, and never a batch before the
// settings have been read:
// - a batch the exit has begun or written stays the exit's; the watchdog may wait for one
//   in progress, and leaves it if it does not end in time;
// - a batch whose write failed (a session save whose lock wait ran out, say) is due
//   again, for a later signal's watchdog;
// - once the watchdog has claimed the rest, the exit writes none of it;
// - a batch whose values changed since it was last written is due again.
// Every member may be called from any thread.

#include "IniFile.h"

#include "SettingsPlace.h"
#include <QDeadlineTimer>
#include <QList>

#include <QString>
#include <condition_variable>
#include <mutex>

// The windows' batches, in the order every ending writes them: the settings dialog's,
// then the strip's, as the windows are destroyed (the dialog is the strip's child).
enum class RunBatch { Dialog = 0, Strip = 1 };
constexpr int RunBatchCount = 2;

class ExitRace
{
public:
    // The values a batch would write now, in the order it writes them.
    void keep(RunBatch batch, const QList<IniEntry> &entries);
    QList<IniEntry> kept(RunBatch batch) const;
    // The settings have been read: the values may be written, to `place`.
    void arm(const SettingsPlace &place);
    bool armed() const;

    // The exit is about to write `batch`: false once the watchdog has claimed it (the
    // caller must then write nothing; the watchdog ends the process).
    bool beginWrite(RunBatch batch);
    // The exit's write of `batch` is over. Done, it is not tried again unless its values
    // change; failed, it stays due.
    void endWrite(RunBatch batch, bool done);

    // The exit's writes are under way (the event loop has ended): the watchdog gives
    // them their time.
    void noteExitBegun();
    bool exitBegun() const;

    // The exit has written all it writes: false when the watchdog claimed the rest
    // first. After it the watchdog claims nothing.
    bool finish();

    struct Claim {
        SettingsPlace place{QString()};
        QList<QList<IniEntry>> batches; // in the order to write them
    };
    // The watchdog takes what is left to write. A batch the exit is writing is waited
    // for until `deadline`, then left to it. Nothing before arm().
    Claim claim(QDeadlineTimer deadline);
    bool claimed() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    SettingsPlace m_place{QString()};
    bool m_armed = false;
    bool m_exitBegun = false;
    bool m_claimed = false;
    bool m_finished = false;
    struct Batch {
        QList<IniEntry> entries;
        bool kept = false;
        bool writing = false;
        bool written = false;
    };
    Batch m_batches[RunBatchCount];
};
