// Benchmarks of the main window: drawing the board, and a key press all the
// way to the repainted board on the screen.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

#include "window/boardsurface.h"
#include "window/boardview.h"
#include "resources/gameresources.h"
#include "settingsinmemory.h"
#include "window/tzorvik.h"

using zorvik::TBoardSurface;
using zorvik::TZorvikGame;

namespace {

// Three cells in four hold something, all four pictures in turn: far more
// than any real stage, so every cell's sprite is copied.
void Crowd(TZorvikGame& game)
{
    constexpr uint8_t kinds[] = {zorvik::stRobot, zorvik::stJunkHeap, zorvik::stProbot, zorvik::stEmpty};
    for (int32_t n = 1; n <= zorvik::CellCount; ++n) game.Arrange().SetCell(n, kinds[n % 4]);
    game.Arrange().SetCell(1201, zorvik::stYou);
}

// The game's own pictures, as the window hands them to its board.
void SetGameSprites(TBoardSurface& surface)
{
    using zorvik::GamePicture;
    using zorvik::TPicture;
    surface.SetSprites({GamePicture(TPicture::Robot), GamePicture(TPicture::JunkHeap), GamePicture(TPicture::You),
        GamePicture(TPicture::Frame), GamePicture(TPicture::Probot)});
}

// Notes each time the board view is painted.
class TPaintWatch : public QObject {
public:
    bool FPainted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) FPainted = true;
        return false;
    }
};

} // namespace

static void BM_DispBoard(benchmark::State& state)
{
    zorvik::TClockRandom dice(7);
    TZorvikGame game(dice, 2, 1);
    Crowd(game);
    TBoardSurface surface;
    SetGameSprites(surface);

    for (auto _ : state) {
        surface.DispBoard(game);
        benchmark::DoNotOptimize(surface.Image().constBits());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DispBoard);

// The whole crowded board painted at a fractional scale, in whole device
// pixels, as on a Wayland desktop at 125, 150 or 175 % (the argument in
// hundredths).
static void BM_PaintAtScale(benchmark::State& state)
{
    zorvik::TClockRandom dice(7);
    TZorvikGame game(dice, 2, 1);
    Crowd(game);
    TBoardSurface surface;
    SetGameSprites(surface);
    surface.DispBoard(game);
    zorvik::TBoardView view;
    view.Show(&surface.Image());
    const qreal ratio = state.range(0) / 100.0;
    QImage screen(qRound(TBoardSurface::Side * ratio), qRound(TBoardSurface::Side * ratio), QImage::Format_RGB32);
    screen.setDevicePixelRatio(ratio);

    for (auto _ : state) {
        QPainter painter(&screen);
        view.Paint(painter, QRect(0, 0, TBoardSurface::Side, TBoardSurface::Side), ratio);
        painter.end();
        benchmark::DoNotOptimize(screen.constBits());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PaintAtScale)->Arg(125)->Arg(150)->Arg(175)->Unit(benchmark::kMicrosecond);

// Steps right and undoes the step by turns, so the board never runs away;
// both keys redraw the whole board.
static void BM_KeyToPaint(benchmark::State& state)
{
    zorvik::TClockRandom dice(7);
    zorvik::TSettings settings;
    settings.PRobot = 0;
    zorvik::TSettingsInMemory store(settings);
    zorvik::TZorvik window(dice, store);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        state.SkipWithError("the window never appeared");
        return;
    }
    TZorvikGame& game = window.Game();
    for (int32_t n = 1; n <= zorvik::CellCount; ++n)
        game.Arrange().SetCell(n, zorvik::Row(n) < 20 && n % 3 == 0 ? zorvik::stJunkHeap : zorvik::stEmpty);
    game.Arrange().SetCell(zorvik::CellCount, zorvik::stRobot);
    game.Arrange().SetCell(1500, zorvik::stYou);
    game.Arrange().BeginStageHere();

    TPaintWatch watch;
    window.findChild<zorvik::TBoardView*>()->installEventFilter(&watch);
    QWindow* native = window.windowHandle();
    bool stepped = false;
    for (auto _ : state) {
        watch.FPainted = false;
        const Qt::Key key = stepped ? Qt::Key_Escape : Qt::Key_L;
        const QString text = stepped ? QStringLiteral("\x1b") : QStringLiteral("l");
        QTest::sendKeyEvent(QTest::Press, native, key, text, Qt::NoModifier);
        while (!watch.FPainted) QCoreApplication::processEvents();

        state.PauseTiming();
        QTest::sendKeyEvent(QTest::Release, native, key, text, Qt::NoModifier);
        stepped = !stepped;
        state.ResumeTiming();
    }
    if (game.PlayerNum() != 1500 && game.PlayerNum() != 1501)
        state.SkipWithError("the steps were refused or went astray");
}
BENCHMARK(BM_KeyToPaint);
