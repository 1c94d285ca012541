#include "EndNotice.h"

#include "DesktopNotification.h"
#include "EndMessage.h"

#include <QGuiApplication>

namespace
{
// The freedesktop sound naming's alarm, which desktops that play sounds play.
const QString SoundName = QStringLiteral("alarm-clock-elapsed");
} // namespace

void TEndNotice::tick(TDateTime target, int count, qint64 nowMSecs)
{
    // Only a 0 can end a countdown: the other ticks skip the clock arithmetic.
    const qint64 sinceMoment = count == 0 ? nowMSecs - localReadingToMSecsCached(target) : 0;
    const TZeroCrossing::Verdict verdict = m_crossing.tick(target, count, sinceMoment);
    if (verdict == TZeroCrossing::Quiet)
        return;
    const EndMessage words =
        endMessage(target, verdict == TZeroCrossing::EndedLate ? sinceMoment : 0, QLocale());
    // The menu entry's id names the installed icon too.
    const QString id = QGuiApplication::desktopFileName();
    sendDesktopNotification(
        {QGuiApplication::applicationName(), id, id, SoundName, words.summary, words.body});
}
