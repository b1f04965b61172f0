// The frame the game draws round its windows on GNOME on Wayland: where its
// buttons go by the desktop's layout, what a click on the bar does, the
// title's font, and the frame's pixels at GNOME's scales, light and dark,
// in and out of focus.
#include <QFontInfo>
#include <QTest>

#include <algorithm>
#include <cmath>

#include "window/desktop/framepainter.h"
#include "window/desktop/titlebar.h"

using zorvik::TButtonLayout;
using zorvik::TFrameState;
using zorvik::TTitleButton;

// Feeds setting strings and hand-built frame states to the functions and the painter under test
// and checks what comes back, without opening a window. State() makes the starting state, which a
// test alters field by field before asking a TFramePainter for an image. At(), Luma() and
// TitleInk() then turn pixels of that image into values to compare. The places to sample come from
// WindowArea(), TitleBarArea() and ButtonArea(), so they move with the frame's geometry. The
// metatype declarations let the data tables carry these types as columns, which QFETCH reads back
// by name.
Q_DECLARE_METATYPE(zorvik::TTitleButtons)
Q_DECLARE_METATYPE(TButtonLayout)
Q_DECLARE_METATYPE(zorvik::TBarAction)

namespace {

// The game's main window: close and minimise; a dialog: close alone; a
// window that may grow: all three.
constexpr zorvik::TTitleButtons MainWindow{true, true, false};
// The flags stand in the order close, minimise, maximise.
constexpr zorvik::TTitleButtons Dialog{true, false, false};
constexpr zorvik::TTitleButtons Growing{true, true, true};

// The main window's client area, 557 × 444, in its frame.
const QSize GameSurface = QSize(557, 444).grownBy(zorvik::FrameMargins);

// The main window's frame with both buttons on the right. Hovered, Pressed and TightShadow keep
// their defaults, so a test that needs them sets them itself.
TFrameState State(qreal scale, bool active, bool dark)
{
    TFrameState state;
    // The surface includes the margins round the window, so points in it count from the margin's
    // outer corner, not from the window's.
    state.Surface = GameSurface;
    state.Scale = scale;
    state.Active = active;
    state.Dark = dark;
    state.Title = QStringLiteral("Zorvik 2");
    state.TitleFont = zorvik::TitleFont({});
    // The right side lists close before minimise, the reverse of the setting, because a layout
    // counts from the window's outer edge inwards.
    state.Buttons = zorvik::ButtonLayout(QStringLiteral(":minimize,close"), MainWindow);
    return state;
}

// The pixel of the frame at a point given in logical pixels.
QColor At(const QImage& frame, QPointF logical)
{
    // The image is stored in device pixels. Rounding down picks the device pixel that holds the
    // point: at scale 1.5, logical 10.5 is 15.75 and so pixel 15.
    const qreal scale = frame.devicePixelRatio();
    return frame.pixelColor(int(std::floor(logical.x() * scale)), int(std::floor(logical.y() * scale)));
}

// Brightness from 0 for black to 1 for white, the three weights adding up to 1. Alpha is ignored,
// so this says something only of opaque pixels such as the bar's.
double Luma(const QColor& c)
{
    return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF();
}

// The darkest (on light) or lightest (on dark) pixel in the middle of the
// bar, where the title is.
QColor TitleInk(const QImage& frame, bool dark)
{
    const QRectF bar = zorvik::TitleBarArea(GameSurface);
    const qreal scale = frame.devicePixelRatio();
    // An area of 80 × 20 logical pixels round the bar's centre, clear of the buttons at the ends.
    // The title has to leave ink inside it for the contrast checks in frame() to hold.
    const QRect area = QRectF(bar.center() - QPointF(40, 10), QSizeF(80, 20)).toRect();
    // The search starts from a corner pixel of the area. Were there no title, the result would be
    // the bar's own colour and the contrast near zero.
    QColor ink = frame.pixelColor(int(area.left() * scale), int(area.top() * scale));
    for (int y = int(area.top() * scale); y < int(area.bottom() * scale); ++y)
        for (int x = int(area.left() * scale); x < int(area.right() * scale); ++x) {
            const QColor c = frame.pixelColor(x, y);
            if (dark ? Luma(c) > Luma(ink) : Luma(c) < Luma(ink)) ink = c;
        }
    return ink;
}

} // namespace

// Qt Test runs the private slots in order, and a slot whose name ends in _data supplies the rows
// for the slot of the same name without it. The class has no fields: each test makes its own state
// and painter, so none depends on what another has painted.
class TestFramePainter : public QObject {
    Q_OBJECT

private slots:
    void buttonLayout_data();
    void buttonLayout();
    void barAction_data();
    void barAction();
    void titleFont_data();
    void titleFont();
    void buttonsInTheBar();
    void frame_data();
    void frame();
    void buttonStates_data();
    void buttonStates();
    void drawnOncePerState();
    void shadowOfItsGnome();
};

void TestFramePainter::buttonLayout_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<zorvik::TTitleButtons>("offered");
    QTest::addColumn<TButtonLayout>("layout");

    using B = TTitleButton;
    // Names before the colon go left, those after it right, and each expected list starts at the
    // window's outer edge. A right-hand "minimize,close" therefore becomes Close, Minimize, while
    // a left-hand "close,minimize" keeps its order.
    QTest::newRow("GNOME's default") << "appmenu:close" << MainWindow << TButtonLayout{{}, {B::Close}};
    QTest::newRow("minimise and close") << ":minimize,close" << MainWindow
                                        << TButtonLayout{{}, {B::Close, B::Minimize}};
    QTest::newRow("all three, fixed window")
        << ":minimize,maximize,close" << MainWindow << TButtonLayout{{}, {B::Close, B::Minimize}};
    // Maximise appears only here, where the window offers it. The same setting leaves it out for
    // the fixed window and leaves a dialog with close alone.
    QTest::newRow("all three, a window that grows")
        << ":minimize,maximize,close" << Growing << TButtonLayout{{}, {B::Close, B::Maximize, B::Minimize}};
    QTest::newRow("all three, a dialog") << ":minimize,maximize,close" << Dialog << TButtonLayout{{}, {B::Close}};
    QTest::newRow("on the left") << "close,minimize:appmenu" << MainWindow
                                 << TButtonLayout{{B::Close, B::Minimize}, {}};
    QTest::newRow("both sides") << "minimize:close" << MainWindow << TButtonLayout{{B::Minimize}, {B::Close}};
    QTest::newRow("no colon: left") << "close" << MainWindow << TButtonLayout{{B::Close}, {}};
    // The first mention wins: close is placed on the left, so the right side keeps only minimise.
    QTest::newRow("named twice") << "close:close,minimize" << MainWindow << TButtonLayout{{B::Close}, {B::Minimize}};
    // Unknown names are dropped without disturbing the rest, and the blanks round "minimize" do
    // not stop it from being recognised.
    QTest::newRow("spacers, icon and unknown names")
        << "icon,spacer:foo, minimize ,close" << MainWindow << TButtonLayout{{}, {B::Close, B::Minimize}};
    QTest::newRow("none") << "" << MainWindow << TButtonLayout{};
}

void TestFramePainter::buttonLayout()
{
    QFETCH(QString, setting);
    QFETCH(zorvik::TTitleButtons, offered);
    QFETCH(TButtonLayout, layout);

    const TButtonLayout got = zorvik::ButtonLayout(setting, offered);
    // The sides are compared one by one, so a failure tells which of them is wrong.
    QCOMPARE(got.Left, layout.Left);
    QCOMPARE(got.Right, layout.Right);
}

void TestFramePainter::barAction_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<zorvik::TBarAction>("action");

    using A = zorvik::TBarAction;
    QTest::newRow("toggle-maximize") << "toggle-maximize" << A::ToggleMaximize;
    QTest::newRow("minimize") << "minimize" << A::Minimize;
    QTest::newRow("menu") << "menu" << A::Menu;
    QTest::newRow("none") << "none" << A::None;
    // A known setting that cannot be carried out gives the same answer as an unknown word: the
    // click does nothing.
    QTest::newRow("lower: no Wayland request for it") << "lower" << A::None;
    QTest::newRow("unknown") << "toggle-shade" << A::None;
}

void TestFramePainter::barAction()
{
    QFETCH(QString, setting);
    QFETCH(zorvik::TBarAction, action);

    QCOMPARE(zorvik::BarAction(setting), action);
}

void TestFramePainter::titleFont_data()
{
    QTest::addColumn<QString>("titleBar");
    QTest::addColumn<QString>("programs");
    // Only the start of the font's family list. A row may leave out the fallbacks that follow, as
    // the "styles" row does.
    QTest::addColumn<QStringList>("families");
    QTest::addColumn<qreal>("points");
    QTest::addColumn<bool>("italic");

    const QString none;
    QTest::newRow("GNOME 48") << "Adwaita Sans Bold 11"
                              << "Adwaita Sans 11" << QStringList{"Adwaita Sans", "sans-serif"} << 11.0 << false;
    QTest::newRow("Debian 13: the programs' family next")
        << "Adwaita Sans Bold 11"
        << "Cantarell 11" << QStringList{"Adwaita Sans", "Cantarell", "sans-serif"} << 11.0 << false;
    QTest::newRow("regular, fractional size")
        << "Cantarell 10.5" << none << QStringList{"Cantarell", "sans-serif"} << 10.5 << false;
    QTest::newRow("styles") << "DejaVu Sans Semi-Bold Italic 12" << none << QStringList{"DejaVu Sans"} << 12.0 << true;
    QTest::newRow("a list of families") << "Noto Sans,DejaVu Sans 9" << none << QStringList{"Noto Sans", "DejaVu Sans"}
                                        << 9.0 << false;
    // The two settings are used differently: the programs' font lends its family as a fallback,
    // never its size. Without a size in the title bar's own setting the result is 11 points, not
    // 14.
    QTest::newRow("no size: the programs' is not taken")
        << "Cantarell Bold"
        << "Cantarell 14" << QStringList{"Cantarell", "sans-serif"} << 11.0 << false;
    QTest::newRow("no title-bar font") << none << "Noto Sans 10" << QStringList{"Noto Sans", "sans-serif"} << 11.0
                                       << false;
    QTest::newRow("nothing") << none << none << QStringList{"Adwaita Sans", "Cantarell", "sans-serif"} << 11.0 << false;
    // A number that is refused as a size stays part of the family name, and the size falls back to
    // 11.
    QTest::newRow("a size out of bounds") << "Sans 5000" << none << QStringList{"Sans 5000"} << 11.0 << false;
}

void TestFramePainter::titleFont()
{
    QFETCH(QString, titleBar);
    QFETCH(QString, programs);
    QFETCH(QStringList, families);
    QFETCH(qreal, points);
    QFETCH(bool, italic);

    const QFont font = zorvik::TitleFont(titleBar, programs);
    // Cutting the list to the expected length allows further fallbacks after the ones named in the
    // row.
    QCOMPARE(font.families().mid(0, families.size()), families);
    QCOMPARE(font.pointSizeF(), points);
    // The weight is the same for every row, one below Bold, whether the setting says Bold,
    // Semi-Bold or nothing.
    QCOMPARE(font.weight(), QFont::Weight(QFont::Bold - 1));
    QCOMPARE(font.italic(), italic);
}

// Buttons from the window's outer edge inwards, centred on the bar, the
// whole button taking a press; none outside.
void TestFramePainter::buttonsInTheBar()
{
    TFrameState state = State(1, true, false);
    const QRectF window = zorvik::WindowArea(GameSurface);
    const QRectF bar = zorvik::TitleBarArea(GameSurface);
    QCOMPARE(window.size(), QSizeF(557, 444 + zorvik::TitleBarHeight));
    QCOMPARE(bar.height(), qreal(zorvik::TitleBarHeight));

    const QRectF close = zorvik::ButtonArea(state, TTitleButton::Close);
    const QRectF minimize = zorvik::ButtonArea(state, TTitleButton::Minimize);
    QCOMPARE(close.right(), window.right() - 11);
    QCOMPARE(close.center().y(), bar.center().y());
    QCOMPARE(minimize.right(), close.left() - 13);
    // A button missing from the layout has an empty area, so callers can ask for any button
    // without checking the layout first.
    QVERIFY(zorvik::ButtonArea(state, TTitleButton::Maximize).isEmpty());
    QCOMPARE(zorvik::ButtonAt(state, close.center()), std::optional(TTitleButton::Close));
    // This point lies 4 pixels outside the button's rectangle both ways and still counts, so the
    // area that takes a press is larger than the one drawn.
    QCOMPARE(zorvik::ButtonAt(state, close.topRight() + QPointF(4, -4)), std::optional(TTitleButton::Close));
    QCOMPARE(zorvik::ButtonAt(state, minimize.center()), std::optional(TTitleButton::Minimize));
    QCOMPARE(zorvik::ButtonAt(state, bar.center()), std::nullopt);
    QCOMPARE(zorvik::ButtonAt(state, QPointF(close.center().x(), bar.bottom() + 2)), std::nullopt);

    // With close moved to the left, its gap to the window's edge is the same 11 pixels mirrored.
    // The rectangle in `close` is still the old one on the right, where nothing may answer now.
    state.Buttons = zorvik::ButtonLayout(QStringLiteral("close:"), MainWindow);
    QCOMPARE(zorvik::ButtonArea(state, TTitleButton::Close).left(), window.left() + 11);
    QCOMPARE(zorvik::ButtonAt(state, close.center()), std::nullopt);
}

void TestFramePainter::frame_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QColor>("bar");

    const QColor light(0xff, 0xff, 0xff), lightOut(0xfa, 0xfa, 0xfb), dark(0x2e, 0x2e, 0x32), darkOut(0x22, 0x22, 0x26);
    // Wayland's fractional scales are counted in 120ths, so 160 stands for 1.333… and 200 for
    // 1.666…, which no short decimal could give exactly. These are the scales where rounding to
    // device pixels is put to the test.
    for (const int in120ths : {120, 150, 160, 180, 200, 210}) {
        const qreal scale = in120ths / 120.0;
        const QByteArray name = QByteArray::number(scale, 'g', 4);
        QTest::newRow(name + ", light") << scale << true << false << light;
        QTest::newRow(name + ", light, out of focus") << scale << false << false << lightOut;
        QTest::newRow(name + ", dark") << scale << true << true << dark;
        QTest::newRow(name + ", dark, out of focus") << scale << false << true << darkOut;
    }
}

void TestFramePainter::frame()
{
    QFETCH(qreal, scale);
    QFETCH(bool, active);
    QFETCH(bool, dark);
    QFETCH(QColor, bar);

    zorvik::TFramePainter painter;
    const QImage& frame = painter.Frame(State(scale, active, dark));
    // The size in device pixels is rounded to the nearest whole number, as a surface times 1.25
    // need not come out whole.
    QCOMPARE(frame.size(), (QSizeF(GameSurface) * scale).toSize());
    QCOMPARE(frame.devicePixelRatio(), scale);

    const QRectF window = zorvik::WindowArea(GameSurface);
    const QRectF titleBar = zorvik::TitleBarArea(GameSurface);
    // The bar's colour between the left edge and the title.
    QCOMPARE(At(frame, QPointF(window.left() + 60, titleBar.center().y())), bar);
    // Round top corners: the corner pixel itself is the shadow's, a
    // radius in, the bar's.
    for (const QPointF corner : {window.topLeft() + QPointF(0.5, 0.5), window.topRight() + QPointF(-0.5, 0.5)})
        QVERIFY2(At(frame, corner).alpha() < 128, qPrintable(At(frame, corner).name(QColor::HexArgb)));
    QCOMPARE(At(frame, window.topLeft() + QPointF(zorvik::CornerRadius, 1.5)), bar);
    // The title, darker on light and lighter on dark, fainter out of focus.
    const QColor ink = TitleInk(frame, dark);
    const double contrast = std::abs(Luma(ink) - Luma(bar));
    // The bounds are for the difference in brightness between title and bar. In focus on the white
    // bar, pure black ink would reach 1.0 and fail, so the title must stay a little softer than
    // black.
    QVERIFY2(contrast > (active ? 0.6 : 0.3), qPrintable(ink.name()));
    QVERIFY2(contrast < (active ? 1.0 : 0.5), qPrintable(ink.name()));
    // A shadow on every side, fading out before the surface's edge.
    const QPointF middle = window.center();
    for (const QPointF outside : {QPointF(window.left() - 4, middle.y()), QPointF(window.right() + 4, middle.y()),
             QPointF(middle.x(), window.top() - 4), QPointF(middle.x(), window.bottom() + 4)}) {
        const QColor shadow = At(frame, outside);
        QVERIFY2(shadow.alpha() > 0 && shadow.alpha() < 80, qPrintable(shadow.name(QColor::HexArgb)));
        // QColor::rgb() fills in full alpha, so the mask is needed to compare the colour alone:
        // the shadow must be pure black, with only its alpha varying.
        QCOMPARE(shadow.rgb() & 0xffffff, 0u);
    }
    // Half a pixel in is the middle of the outermost logical pixel. A shadow still visible there
    // would end in a hard line at the surface's edge; alpha up to 3 of 255 is let through.
    for (const QPointF edge : {QPointF(0.5, middle.y()), QPointF(GameSurface.width() - 0.5, middle.y()),
             QPointF(middle.x(), GameSurface.height() - 0.5)})
        QVERIFY2(At(frame, edge).alpha() < 4, qPrintable(At(frame, edge).name(QColor::HexArgb)));
    // Nothing where the client area goes.
    QCOMPARE(At(frame, middle).alpha(), 0);
    // The first pixel below the bar at the window's left edge must be clear too, or the frame
    // would cover the corner of the client area.
    QCOMPARE(At(frame, QPointF(window.left() + 0.5, titleBar.bottom() + 0.5)).alpha(), 0);
}

// A button's face deepens under the pointer and deeper still pressed.
void TestFramePainter::buttonStates_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestFramePainter::buttonStates()
{
    QFETCH(bool, dark);

    TFrameState state = State(1.5, true, dark);
    // Taken 7 pixels beside the centre, so that the sample is the face and not what is drawn in
    // the middle of it.
    const QPointF face = zorvik::ButtonArea(state, TTitleButton::Close).center() + QPointF(7, 0);
    zorvik::TFramePainter painter;
    const double atRest = Luma(At(painter.Frame(state), face));
    state.Hovered = TTitleButton::Close;
    const double hovered = Luma(At(painter.Frame(state), face));
    // Hovered stays set, as the pointer is still over the button while it is pressed.
    state.Pressed = TTitleButton::Close;
    const double pressed = Luma(At(painter.Frame(state), face));
    const double bar = Luma(At(painter.Frame(state), zorvik::TitleBarArea(GameSurface).topLeft() + QPointF(60, 18)));
    // The sign turns every comparison into "further from the bar's colour", so one set of bounds
    // serves both themes. On the white bar at 1.0, rest must be below 0.98, hovered below 0.96 and
    // pressed below 0.91.
    const double sign = dark ? 1 : -1; // darker on light, lighter on dark
    QVERIFY2(sign * (atRest - bar) > 0.02, qPrintable(QString::number(atRest)));
    QVERIFY2(sign * (hovered - atRest) > 0.02, qPrintable(QString::number(hovered)));
    QVERIFY2(sign * (pressed - hovered) > 0.05, qPrintable(QString::number(pressed)));
    // The other button stays as it was.
    const QPointF other = zorvik::ButtonArea(state, TTitleButton::Minimize).center() + QPointF(7, 0);
    // This also holds the two buttons to the same face colour at rest, since minimise is compared
    // with what close showed before.
    QCOMPARE(Luma(At(painter.Frame(state), other)), atRest);
}

// The same state gives the very picture painted before; any change a new one.
void TestFramePainter::drawnOncePerState()
{
    zorvik::TFramePainter painter;
    TFrameState state = State(1.25, true, false);
    // Qt gives an image a new key when its pixels are changed or it is made anew, and copies share
    // the key. An equal key thus shows that nothing was repainted, which comparing pixels could
    // not.
    const qint64 first = painter.Frame(state).cacheKey();
    QCOMPARE(painter.Frame(state).cacheKey(), first);
    state.Active = false;
    const qint64 inactive = painter.Frame(state).cacheKey();
    QVERIFY(inactive != first);
    QCOMPARE(painter.Frame(state).cacheKey(), inactive);
    // A title that differs while all else stays the same must also lead to a new picture, or the
    // bar would go on showing the old one.
    state.Title = QStringLiteral("情報");
    QVERIFY(painter.Frame(state).cacheKey() != inactive);
}

// GNOME 49 and later draw a tighter shadow: as dark right by the window,
// gone well before GNOME 48's fades.
void TestFramePainter::shadowOfItsGnome()
{
    TFrameState state = State(1.5, true, false);
    zorvik::TFramePainter painter;
    const QRectF window = zorvik::WindowArea(GameSurface);
    // Captures the state by reference, so the same call measures the wide shadow before
    // TightShadow is set and the tight one after it. The wide values must therefore be taken
    // first. The left margin has to be at least 24 pixels for the far point to lie on the surface.
    const auto alpha = [&](qreal out) {
        return At(painter.Frame(state), QPointF(window.left() - out, window.center().y())).alpha();
    };
    const int wideNear = alpha(2), wideFar = alpha(24);
    state.TightShadow = true;
    const int tightNear = alpha(2), tightFar = alpha(24);
    QVERIFY2(tightNear > 0 && wideNear > 0, qPrintable(QStringLiteral("%1 %2").arg(tightNear).arg(wideNear)));
    QVERIFY2(wideFar > 0, qPrintable(QString::number(wideFar)));
    QCOMPARE(tightFar, 0);
}

// Fonts and text drawing need a GUI application object, which this main creates.
QTEST_MAIN(TestFramePainter)
#include "tst_framepainter.moc"
