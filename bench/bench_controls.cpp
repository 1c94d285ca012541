// What one paint of each self-drawn control costs, rendered into an off-screen picture.
#include "Colors.h"
#include "ZeBevel.h"
#include "ZeGradLabel.h"
#include "ZeTexture.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>

namespace
{
// Size the widget before calling, since the target takes its size. The picture is made once,
// outside the timed loop, and is not cleared between rounds, so a transparent control paints over
// its own last result.
void renderLoop(benchmark::State &state, QWidget &widget)
{
    QImage target(widget.size(), QImage::Format_RGB32);
    target.fill(Qt::black);
    for (auto _ : state) {
        widget.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}

void BM_BevelPaint(benchmark::State &state)
{
    // The strip's frame: raised, transparent.
    TZeBevel bevel;
    bevel.resize(118, 34);
    bevel.setStyle(TZeBevel::bsRaised);
    bevel.setFaceColor(clBlack);
    bevel.setShadowColor(clGray);
    bevel.setHighlightColor(clSilver);
    bevel.setTransparent(true);
    renderLoop(state, bevel);
}
BENCHMARK(BM_BevelPaint);

void BM_TexturePaint(benchmark::State &state)
{
    // The About dialog's background: four tiles.
    TZeTexture texture;
    texture.resize(205, 220);
    renderLoop(state, texture);
}
BENCHMARK(BM_TexturePaint);

// The control is built and destroyed within each round, so the time covers that as well as the
// tile, and no state kept in the object carries over to the next round.
void BM_TextureTile(benchmark::State &state)
{
    for (auto _ : state) {
        TZeTexture texture;
        benchmark::DoNotOptimize(texture.TileBitmap().constBits());
    }
}
BENCHMARK(BM_TextureTile);

// Runs once for each texture type registered below, which arrives as range(0). The picture is set
// for all three, so their setup differs in the type alone.
void BM_GradLabelPaint(benchmark::State &state)
{
    TZeGradLabel label;
    label.resize(200, 60);
    label.setCaption(QStringLiteral("Tamzo"));
    label.setShadow(true);
    label.setShadowDeep(3);
    label.setTxType(TZeGradLabel::TextureType(state.range(0)));
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    label.setTexture(picture);
    renderLoop(state, label);
}
BENCHMARK(BM_GradLabelPaint)
    ->Arg(TZeGradLabel::TyBitmap)
    ->Arg(TZeGradLabel::TyGradient)
    ->Arg(TZeGradLabel::TyOutline)
    ->ArgName("TxType");
} // namespace

int main(int argc, char **argv)
{
    // Must come before the application object, which picks its platform while being constructed; a
    // platform already named in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installClassicPalette();
    // QApplication has by now taken its own options out of argv, leaving the rest for the
    // benchmark library.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
