// The bare Qt window Tamzo is compared with: 120 x 36, a plain QTimer of 1000 ms, and
// on each tick the seconds left to a target, drawn as text. Nothing tuned: Qt's
// defaults throughout, as a first try at such a window would have them.
//   reference-window <target, ms since the epoch> [<left> <top> [<phase ms>]]
// With a phase, and only to check the probe that reads the windows, the window ticks
// instead with a precise timer that many milliseconds after each true step.
#include "ReferenceCount.h"

#include <QApplication>
#include <QDateTime>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace
{
class ReferenceWindow : public QWidget
{
public:
    ReferenceWindow(qint64 targetMSecs, int phase) : m_target(targetMSecs), m_phase(phase)
    {
        setWindowTitle(QStringLiteral("Tamzo reference"));
        setFixedSize(ReferenceWidth, ReferenceHeight);
        tick();
        connect(&m_timer, &QTimer::timeout, this, [this] {
            tick();
            update();
            if (m_phase >= 0)
                m_timer.start(untilPhase());
        });
        if (m_phase < 0) {
            m_timer.start(1000);
        } else {
            m_timer.setTimerType(Qt::PreciseTimer);
            m_timer.setSingleShot(true);
            m_timer.start(untilPhase());
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        drawReferenceCount(painter, m_count);
    }

private:
    void tick() { m_count = referenceCount(m_target, QDateTime::currentMSecsSinceEpoch()); }

    // Milliseconds to the next moment that lies m_phase ms after a true step.
    int untilPhase() const
    {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const qint64 offset = (m_target - 500 + m_phase) % 1000;
        qint64 wait = ((offset - now) % 1000 + 1000) % 1000;
        return int(wait == 0 ? 1000 : wait);
    }

    qint64 m_target;
    int m_phase;
    qint64 m_count = 0;
    QTimer m_timer;
};
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    bool ok = args.size() >= 2;
    const qint64 target = ok ? args[1].toLongLong(&ok) : 0;
    if (!ok) {
        std::fprintf(stderr, "usage: reference-window <target ms since the epoch> [left top]\n");
        return 2;
    }
    ReferenceWindow window(target, args.size() >= 5 ? args[4].toInt() : -1);
    if (args.size() >= 4)
        window.move(args[2].toInt(), args[3].toInt());
    window.show();
    return app.exec();
}
