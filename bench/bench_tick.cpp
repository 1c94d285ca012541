// What the once-a-second path costs: the strip's tick (target from the fields,
// seconds left, the LED display repainted) and the display's paint alone.
#include "Countdown.h"
#include "DateTime.h"
#include "F_Asetukset.h"
#include "F_Tamzo.h"
#include "Forms.h"
#include "Services.h"
#include "Settings.h"
#include "ZeDigi.h"
#include "ui_F_Tamzo.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace
{
void BM_DigiPaint(benchmark::State &state)
{
    TZeDigi digi;
    digi.setDigiBitmap(QImage(QStringLiteral(":/art/digits.xpm")));
    digi.setDigis(12);
    // Ten digits for twelve cells, with each decimal digit appearing once.
    digi.setValue(1234567890);
    digi.resize(109, 14);
    QImage target(digi.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        digi.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_DigiPaint);

// The library may call this several times while it settles on a number of rounds, so each call
// builds the forms and takes them down again, outside the timed loop.
void BM_Tick(benchmark::State &state)
{
    QTemporaryDir dir;
    installServices(
        {.clock = {}, .beep = {}, .settingsFile = dir.filePath(QStringLiteral("TAMZO.CFG"))});
    createForms();
    // Ticks then come from the loop's direct calls alone.
    Form_Tamzo->Timer1.stop();
    Form_Tamzo->show();
    // Handles the events of the first showing now, so they stay out of the timing. The loop itself
    // handles none, so work a tick posts for later is not counted.
    QCoreApplication::processEvents();
    for (auto _ : state)
        Form_Tamzo->Timer1Timer();
    // Before the temporary folder with the settings file is removed at the end of the scope.
    destroyForms();
}
BENCHMARK(BM_Tick);

void BM_RemainingSeconds(benchmark::State &state)
{
    // Both times are fixed before the loop, so each round computes the same remainder.
    const TDateTime target = nowDateTime() + 100.25;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (auto _ : state)
        benchmark::DoNotOptimize(remainingSeconds(target, now));
}
BENCHMARK(BM_RemainingSeconds);
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
