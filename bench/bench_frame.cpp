// The frame the game draws round its windows on GNOME on Wayland: a first
// frame at a scale (its shadow included), and a repaint after a change of
// focus or of the button under the pointer, when the shadow is kept.
#include <benchmark/benchmark.h>

#include "window/desktop/framepainter.h"

namespace {

zorvik::TFrameState GameFrame(qreal scale)
{
    zorvik::TFrameState state;
    state.Surface = QSize(557, 444).grownBy(zorvik::FrameMargins);
    state.Scale = scale;
    state.Title = QStringLiteral("Zorvik 2");
    state.TitleFont = zorvik::TitleFont(QStringLiteral("Adwaita Sans Bold 11"));
    state.Buttons = zorvik::ButtonLayout(QStringLiteral(":minimize,close"), {true, true, false});
    return state;
}

qreal Scale(const benchmark::State& state)
{
    return state.range(0) / 120.0;
}

} // namespace

// A window's first frame: shadow, corners, bar, title and buttons.
static void BM_FrameFirstPaint(benchmark::State& state)
{
    const zorvik::TFrameState frame = GameFrame(Scale(state));
    for (auto _ : state) {
        zorvik::TFramePainter painter;
        benchmark::DoNotOptimize(painter.Frame(frame).constBits());
    }
}
BENCHMARK(BM_FrameFirstPaint)
    ->Arg(120)
    ->Arg(150)
    ->Arg(160)
    ->Arg(180)
    ->Arg(200)
    ->Arg(210)
    ->Unit(benchmark::kMillisecond);

// The pointer moving on and off the close button: the shadow is kept.
static void BM_FrameHover(benchmark::State& state)
{
    zorvik::TFrameState frame = GameFrame(Scale(state));
    zorvik::TFramePainter painter;
    painter.Frame(frame);
    for (auto _ : state) {
        frame.Hovered = frame.Hovered ? std::nullopt : std::optional(zorvik::TTitleButton::Close);
        benchmark::DoNotOptimize(painter.Frame(frame).constBits());
    }
}
BENCHMARK(BM_FrameHover)->Arg(150)->Arg(210)->Unit(benchmark::kMillisecond);

// Repaints of the window that leave the frame as it was.
static void BM_FrameUnchanged(benchmark::State& state)
{
    const zorvik::TFrameState frame = GameFrame(1.5);
    zorvik::TFramePainter painter;
    painter.Frame(frame);
    for (auto _ : state) benchmark::DoNotOptimize(painter.Frame(frame).constBits());
}
BENCHMARK(BM_FrameUnchanged);
