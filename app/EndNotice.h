#pragma once
// Tells the desktop when a countdown ends: a notification once the target's moment has
// come, 0 to a few ms after it by a timer of its own, once per target (see EndRule.h).

#include "EndMessage.h"
#include "EndRule.h"

#include <QTimer>
#include <functional>
#include <optional>

class TEndNotice
{
public:
    // The target as it stands, read when the moment's timer fires; none while there is
    // nothing to read it from.
    using ReadTarget = std::function<std::optional<TDateTime>()>;
    using Send = std::function<void(const EndMessage &)>;

    // startMSecs: the run's start, which counts as the look before the first.
    TEndNotice(qint64 startMSecs, ReadTarget readTarget, Send send = sendToDesktop);

    // A look at the target: each tick of the strip, with the target it read, that target's
    // instant and the clock it read (ms since the epoch).
    void look(TDateTime target, qint64 momentMSecs, qint64 nowMSecs);

    // A look of its own, with the target and the clock read now: what the moment's timer
    // does when it fires, and the strip once at start.
    void lookNow();

    // Within this time before the moment, a timer is set to fire at it.
    static constexpr qint64 ArmAheadMSecs = 2000;
    const QTimer &momentTimer() const { return m_moment; }

    static void sendToDesktop(const EndMessage &words);

private:
    TEndRule m_rule;
    ReadTarget m_readTarget;
    Send m_send;
    QTimer m_moment;
};
