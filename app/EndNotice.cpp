#include "EndNotice.h"

#include "DesktopNotification.h"
#include "ThemeSound.h"
#include "Translations.h"

#include <QGuiApplication>

namespace
{
// The freedesktop sound naming's alarm, which desktops that play sounds play.
const QString SoundName = QStringLiteral("alarm-clock-elapsed");
} // namespace

TEndNotice::TEndNotice(qint64 startMSecs, ReadTarget readTarget, Send send)
    : m_rule(startMSecs), m_readTarget(std::move(readTarget)), m_send(std::move(send))
{
    // The strip's tick lands half a second before the moment, when the rounded count
    // first shows 0; the moment itself is met by this timer.
    m_moment.setSingleShot(true);
    m_moment.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_moment, &QTimer::timeout, [this] { lookNow(); });
}

void TEndNotice::look(TDateTime target, qint64 momentMSecs, qint64 nowMSecs)
{
    const TEndRule::Verdict verdict = m_rule.look(target, momentMSecs, nowMSecs);
    // Set for the moment when it is near, anew at each look: a clock set in between
    // moves the moment, which the timer's own clock does not follow. A timer that fires
    // a little early (the clock slewed) finds the moment still pending and is set again.
    const std::optional<qint64> pending = m_rule.pendingMoment();
    if (pending && *pending - nowMSecs <= ArmAheadMSecs)
        m_moment.start(int(*pending - nowMSecs));
    else
        m_moment.stop();
    if (verdict == TEndRule::Quiet)
        return;
    const qint64 late = verdict == TEndRule::EndedLate ? nowMSecs - momentMSecs : 0;
    m_send(endMessage(target, late, wordsLocale()));
}

void TEndNotice::lookNow()
{
    const std::optional<TDateTime> target = m_readTarget();
    if (!target)
        return;
    const qint64 now = nowMSecsSinceEpoch();
    look(*target, localReadingToMSecsCached(*target), now);
}

void TEndNotice::sendToDesktop(const EndMessage &words)
{
    // The menu entry's id names the installed icon too.
    const QString id = QGuiApplication::desktopFileName();
    DesktopNotification notice{
        QGuiApplication::applicationName(), id, id, SoundName, words.summary, words.body};
    // The alarm is heard once: from the service where it plays the sounds it is asked
    // to (and applies its own do-not-disturb rules), else from the program, with the
    // notice telling the service to play none.
    askWhetherNotificationsPlaySound([notice](bool servicePlays) mutable {
        if (!servicePlays) {
            playThemeSound(SoundName, notice.summary);
            notice.soundName.clear();
            notice.suppressSound = true;
        }
        sendDesktopNotification(notice);
    });
}
