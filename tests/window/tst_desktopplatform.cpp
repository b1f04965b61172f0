/*
 * Table-driven checks of how the game picks its Qt platform and window decoration from a
 * description of the desktop session, and of the numbers behind its title bar. Small functions
 * each take a session by value, alter one field and return it, so a row reads as a base session
 * with its differences wrapped around it. The slots ending in _data declare columns and rows, and
 * the slot of the same name then runs once per row and fetches the columns by name. Most slots
 * hand plain values to one function and compare the result. applyPlatformChoice instead sets this
 * process's environment, under a guard that puts the variables back.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "window/desktop/desktopplatform.h"
#include "window/desktop/titlebar.h"

using zorvik::TDesktopSession;

namespace {

// A session of the given type and desktops, with an X display and a
// Wayland socket.
TDesktopSession Session(const QByteArray& type, const QByteArray& desktops = QByteArray("GNOME"))
{
    // Fields not set here keep their defaults, so a row has to name just what differs:
    // Session("wayland", "KDE") is the base session with another desktop name and both displays
    // still there.
    TDesktopSession session;
    session.SessionType = type;
    session.Desktops = desktops;
    session.XDisplay = true;
    session.WaylandDisplay = true;
    return session;
}

// Taking the session by value and handing it back lets the calls nest without one row altering
// another's: Chosen(WithoutX(Session("wayland")), "xcb;wayland") changes two fields of one fresh
// copy.
TDesktopSession Chosen(TDesktopSession session, const QByteArray& platform)
{
    session.ChosenPlatform = platform;
    return session;
}

// The platform named on the command line has a field apart from the chosen one because the two can
// disagree: with "wayland" chosen and "xcb" as the argument, platformQtStarts expects "xcb".
TDesktopSession Argument(TDesktopSession session, const QByteArray& platform)
{
    session.PlatformArgument = platform;
    return session;
}

TDesktopSession WithoutX(TDesktopSession session)
{
    session.XDisplay = false;
    return session;
}

// The session type stays as it was, so a row can describe a session that calls itself "wayland"
// without a compositor to reach; platformQtStarts expects "xcb" there.
TDesktopSession WithoutWayland(TDesktopSession session)
{
    session.WaylandDisplay = false;
    return session;
}

// Built with the game's own Wayland title bar.
TDesktopSession TitleBar(TDesktopSession session)
{
    session.GameTitleBar = true;
    return session;
}

// A title bar of the player's own for Qt's Wayland platform, or none.
TDesktopSession Decoration(TDesktopSession session, const QByteArray& name)
{
    session.ChosenDecoration = name;
    return session;
}

// Not the same as choosing another title bar by name: on a fractional monitor with the game's
// title bar built, no decorations still expects Wayland first, while "adwaita" expects Xwayland
// first.
TDesktopSession NoDecorations(TDesktopSession session)
{
    session.DecorationsDisabled = true;
    return session;
}

// Tips the choice only together with TitleBar: a fractional session without it still expects
// "xcb;wayland".
TDesktopSession Fractional(TDesktopSession session)
{
    session.FractionalMonitor = true;
    return session;
}

// The variables that ApplyPlatformChoice reads or sets, each put back as it
// was (set or not, and its value) when the row is over.
class TSavedEnvironment {
public:
    TSavedEnvironment()
    {
        // The names are string literals, which live as long as the program, so FSaved can keep the
        // bare pointers. A variable set to nothing is saved as an empty array and one not set at
        // all as nullopt; qgetenv alone would give an empty array for both.
        for (const char* name :
            {"QT_QPA_PLATFORM", "QT_WAYLAND_DECORATION", "QT_WAYLAND_DISABLE_WINDOWDECORATION", "XDG_SESSION_TYPE",
                "XDG_CURRENT_DESKTOP", "DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_RUNTIME_DIR"})
            FSaved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    }
    // Runs on every return from the slot that holds the guard, a failed QVERIFY or QCOMPARE
    // included, since those return early.
    ~TSavedEnvironment()
    {
        for (const auto& [name, value] : FSaved) {
            // A variable that was not set has to be removed again. Put back as an empty value, it
            // would count as set for the rows and code that come after.
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }
    // A copy would restore the same variables a second time, perhaps over values set in between.
    TSavedEnvironment(const TSavedEnvironment&) = delete;
    TSavedEnvironment& operator=(const TSavedEnvironment&) = delete;

private:
    std::vector<std::pair<const char*, std::optional<QByteArray>>> FSaved;
};

// A variable's value, or "(unset)".
QByteArray Variable(const char* name)
{
    // The marker keeps a variable that is not set apart from one set to an empty value, and the
    // rows of applyPlatformChoice use the same text for what they expect.
    return qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray("(unset)");
}

} // namespace

// Test columns are stored and checked by meta type, so the three types of the game that serve as
// columns are declared here, outside any namespace as the macro requires.
Q_DECLARE_METATYPE(TDesktopSession)
Q_DECLARE_METATYPE(zorvik::TTitleButtons)
Q_DECLARE_METATYPE(zorvik::TMonitorScale)

// Which platform the game runs on: when it leaves Qt's Wayland platform for
// the session's Xwayland (only on GNOME on Wayland with an X display, and
// never against the player's own choice), when it keeps to Wayland there
// with a title bar of its own, and which platform Qt then starts, which the
// scale follows.
class TestDesktopPlatform : public QObject {
    Q_OBJECT

private slots:
    // Qt Test takes a slot with _data at the end of its name as the table for its namesake, not as
    // a test of its own, so the two names have to change together.
    void choosePlatform_data();
    void choosePlatform();
    void applyPlatformChoice_data();
    void applyPlatformChoice();
    void monitorScale_data();
    void monitorScale();
    void titleBarButtons_data();
    void titleBarButtons();
    void titleBarOnWholeDevicePixels_data();
    void titleBarOnWholeDevicePixels();
    void platformQtStarts_data();
    void platformQtStarts();
    void commandLineRead_data();
    void commandLineRead();
};

void TestDesktopPlatform::choosePlatform_data()
{
    QTest::addColumn<TDesktopSession>("session");
    QTest::addColumn<QByteArray>("platform");
    QTest::addColumn<QByteArray>("decoration");

    // The lists are in order of preference, the first platform that starts being used. asItIs
    // marks a setting that the choice leaves alone: the row without Xwayland expects it for the
    // platform, and the same case in applyPlatformChoice finds QT_QPA_PLATFORM still unset.
    const QByteArray xwayland("xcb;wayland"), wayland("wayland;xcb"), asItIs, own("zorvik");
    QTest::newRow("GNOME on Wayland") << Session("wayland") << xwayland << asItIs;
    // The desktop name can be a list with colons, in which GNOME has to be found as a whole entry:
    // "ubuntu:GNOME" counts, while "GNOME-Flashback" below does not, although it begins with the
    // same letters.
    QTest::newRow("Ubuntu's GNOME") << Session("wayland", "ubuntu:GNOME") << xwayland << asItIs;
    QTest::newRow("platform chosen") << Chosen(Session("wayland"), "wayland") << asItIs << asItIs;
    QTest::newRow("-platform given") << Argument(Session("wayland"), "wayland") << asItIs << asItIs;
    QTest::newRow("no Xwayland") << WithoutX(Session("wayland")) << asItIs << asItIs;
    QTest::newRow("GNOME on X11") << Session("x11") << asItIs << asItIs;
    QTest::newRow("Plasma on Wayland") << Session("wayland", "KDE") << asItIs << asItIs;
    QTest::newRow("GNOME Flashback name alone") << Session("wayland", "GNOME-Flashback") << asItIs << asItIs;
    QTest::newRow("fractional, no title bar of the game's") << Fractional(Session("wayland")) << xwayland << asItIs;
    QTest::newRow("title bar, whole scales") << TitleBar(Session("wayland")) << xwayland << own;
    // Against the row above, the fractional monitor alone turns the order round, from
    // "xcb;wayland" to "wayland;xcb". The decoration is named in both, as Wayland is in both lists
    // and may be the one that starts.
    QTest::newRow("title bar, fractional") << Fractional(TitleBar(Session("wayland"))) << wayland << own;
    QTest::newRow("title bar, fractional, Ubuntu's GNOME")
        << Fractional(TitleBar(Session("wayland", "ubuntu:GNOME"))) << wayland << own;
    // Platform and decoration are decided apart: the player's platform stands, here and with
    // -platform below, yet the game's title bar is still named. Without Xwayland the same holds,
    // there being no other platform to go to.
    QTest::newRow("title bar, fractional, platform chosen")
        << Chosen(Fractional(TitleBar(Session("wayland"))), "xcb") << asItIs << own;
    QTest::newRow("title bar, fractional, -platform given")
        << Argument(Fractional(TitleBar(Session("wayland"))), "xcb") << asItIs << own;
    QTest::newRow("title bar, no Xwayland") << WithoutX(TitleBar(Session("wayland"))) << asItIs << own;
    QTest::newRow("title bar, GNOME on X11") << Fractional(TitleBar(Session("x11"))) << asItIs << asItIs;
    QTest::newRow("title bar, Plasma on Wayland")
        << Fractional(TitleBar(Session("wayland", "KDE"))) << asItIs << asItIs;
    // Qt's other title bars cut the board's last row at a fractional
    // scale: with one of them chosen, Mutter's frame it is.
    QTest::newRow("title bar, fractional, another chosen")
        << Decoration(Fractional(TitleBar(Session("wayland"))), "adwaita") << xwayland << asItIs;
    // A decoration of the player's is not replaced at whole scales either, so the second
    // expectation is asItIs and not "zorvik".
    QTest::newRow("title bar, whole scales, another chosen")
        << Decoration(TitleBar(Session("wayland")), "bradient") << xwayland << asItIs;
    // The game's title bar chosen by the player leads to the same platform as when the game names
    // it itself; the decoration is left alone because it is already the wanted one.
    QTest::newRow("title bar, fractional, the game's chosen")
        << Decoration(Fractional(TitleBar(Session("wayland"))), "zorvik") << wayland << asItIs;
    // With no title bar drawn there is none to cut the board, so the fractional monitor keeps the
    // game on Wayland. At whole scales, in the next row, Xwayland comes first as usual.
    QTest::newRow("title bar, fractional, none wanted")
        << NoDecorations(Fractional(TitleBar(Session("wayland")))) << wayland << asItIs;
    QTest::newRow("title bar, whole scales, none wanted")
        << NoDecorations(TitleBar(Session("wayland"))) << xwayland << asItIs;
    // Disabled decorations do not stand in for a build with the game's title bar: without it, the
    // fractional monitor leaves Xwayland first.
    QTest::newRow("no title bar of the game's, fractional, none wanted")
        << NoDecorations(Fractional(Session("wayland"))) << xwayland << asItIs;
}

void TestDesktopPlatform::choosePlatform()
{
    QFETCH(TDesktopSession, session);
    QFETCH(QByteArray, platform);
    QFETCH(QByteArray, decoration);

    // The session is a plain value here, so a row depends on neither the environment nor a display
    // of the machine that runs it.
    const zorvik::TPlatformChoice choice = zorvik::ChoosePlatform(session);
    QCOMPARE(choice.Platform, platform);
    QCOMPARE(choice.Decoration, decoration);
}

// The choice as it lands in this process's environment, from a session
// set up there: GNOME or Plasma on Wayland, with Xwayland's display or
// without, and a title bar of the player's own or none. No compositor is
// reached: the Wayland socket named is not there.
void TestDesktopPlatform::applyPlatformChoice_data()
{
    QTest::addColumn<QByteArray>("desktop");
    QTest::addColumn<bool>("xDisplay");
    QTest::addColumn<QByteArray>("decoration");
    QTest::addColumn<QByteArray>("decorationAfter");
    QTest::addColumn<QByteArray>("platformAfter");

    // The game's own title bar where it is built (Qt 6.8 or later).
    const QByteArray unset("(unset)"), players("bradient"), xwayland("xcb;wayland");
    // The expectation follows the build: where the title bar is not built, the two GNOME rows with
    // none chosen expect the variable to stay unset, and the platform expected is the same either
    // way.
    const QByteArray own = ZORVIK_GAME_TITLE_BAR_BUILT ? QByteArray("zorvik") : unset;
    QTest::newRow("GNOME, the player's title bar") << QByteArray("GNOME") << true << players << players << xwayland;
    QTest::newRow("GNOME, none chosen") << QByteArray("GNOME") << true << unset << own << xwayland;
    QTest::newRow("GNOME, none chosen, no Xwayland") << QByteArray("GNOME") << false << unset << own << unset;
    QTest::newRow("Plasma, the player's title bar") << QByteArray("KDE") << true << players << players << unset;
    QTest::newRow("Plasma, none chosen") << QByteArray("KDE") << true << unset << unset << unset;
}

void TestDesktopPlatform::applyPlatformChoice()
{
    QFETCH(QByteArray, desktop);
    QFETCH(bool, xDisplay);
    QFETCH(QByteArray, decoration);
    QFETCH(QByteArray, decorationAfter);
    QFETCH(QByteArray, platformAfter);

    // Has to come before the first qputenv or qunsetenv below, or it would save the row's values
    // in place of the real ones.
    const TSavedEnvironment saved;
    // A fresh, empty directory: "wayland-0" is looked up inside it and not found, so the row
    // cannot reach the compositor of a desktop the tests run on.
    const QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    qputenv("WAYLAND_DISPLAY", "wayland-0");
    // An inherited WAYLAND_SOCKET names a connection that is already open, and libwayland takes it
    // before it looks at WAYLAND_DISPLAY.
    qunsetenv("WAYLAND_SOCKET");
    qputenv("XDG_SESSION_TYPE", "wayland");
    qputenv("XDG_CURRENT_DESKTOP", desktop);
    if (xDisplay)
        qputenv("DISPLAY", ":0");
    else
        qunsetenv("DISPLAY");
    // Rows that expect "(unset)" afterwards would otherwise find the value the tests were started
    // with, such as "offscreen".
    qunsetenv("QT_QPA_PLATFORM");
    if (decoration == "(unset)")
        qunsetenv("QT_WAYLAND_DECORATION");
    else
        qputenv("QT_WAYLAND_DECORATION", decoration);

    // Laid out as main gets it: a writable program name that outlives the call, a count of 1 for
    // it, and a closing null pointer that is not counted.
    QByteArray program("zorvik");
    char* argv[] = {program.data(), nullptr};
    zorvik::ApplyPlatformChoice(1, argv);
    QCOMPARE(Variable("QT_WAYLAND_DECORATION"), decorationAfter);
    QCOMPARE(Variable("QT_QPA_PLATFORM"), platformAfter);
}

// Mutter's monitors as wl_output and xdg-output describe them.
void TestDesktopPlatform::monitorScale_data()
{
    QTest::addColumn<QSize>("mode");
    QTest::addColumn<QSize>("logical");
    QTest::addColumn<zorvik::TMonitorScale>("scale");

    using S = zorvik::TMonitorScale;
    QTest::newRow("100 %") << QSize(1280, 800) << QSize(1280, 800) << S::Whole;
    QTest::newRow("200 %") << QSize(3840, 2160) << QSize(1920, 1080) << S::Whole;
    QTest::newRow("300 %") << QSize(3840, 2160) << QSize(1280, 720) << S::Whole;
    // Mode divided by logical size, the same on both sides: 2560 / 2048 = 1600 / 1280 = 1.25.
    QTest::newRow("125 %") << QSize(2560, 1600) << QSize(2048, 1280) << S::Fraction;
    QTest::newRow("150 %") << QSize(3840, 2160) << QSize(2560, 1440) << S::Fraction;
    QTest::newRow("175 %") << QSize(2800, 1750) << QSize(1600, 1000) << S::Fraction;
    // No whole logical size gives exactly 1.5 here, as 2560 / 1.5 = 1706.67. The size is 1704 ×
    // 1065 instead, which keeps the shape of 8 : 5 and makes the true scale 2560 / 1704 = 1600 /
    // 1065, about 1.5023.
    QTest::newRow("Mutter's 150 % of 2560 × 1600") << QSize(2560, 1600) << QSize(1704, 1065) << S::InexactFraction;
    QTest::newRow("Mutter's 175 % of 3840 × 2160") << QSize(3840, 2160) << QSize(2192, 1233) << S::InexactFraction;
    // The mode is told unturned and the logical size turned, so the sides have to be swapped
    // before dividing: 3840 / 1920 = 2160 / 1080 = 2. Taken as they stand, 3840 / 1080 and 2160 /
    // 1920 would not even agree.
    QTest::newRow("200 %, turned a quarter") << QSize(3840, 2160) << QSize(1080, 1920) << S::Whole;
    QTest::newRow("150 %, turned a quarter") << QSize(3840, 2160) << QSize(1440, 2560) << S::Fraction;
    // A default QSize is invalid, with -1 for both sides, so no ratio can be taken from it; Whole
    // is the answer in that case, for either size.
    QTest::newRow("no mode told") << QSize() << QSize(2560, 1440) << S::Whole;
    QTest::newRow("no logical size told") << QSize(3840, 2160) << QSize() << S::Whole;
}

void TestDesktopPlatform::monitorScale()
{
    QFETCH(QSize, mode);
    QFETCH(QSize, logical);
    QFETCH(zorvik::TMonitorScale, scale);

    QCOMPARE(zorvik::MonitorScale(mode, logical), scale);
}

void TestDesktopPlatform::titleBarButtons_data()
{
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<bool>("asksMinimize");
    QTest::addColumn<bool>("asksMaximize");
    QTest::addColumn<bool>("fixedSize");
    QTest::addColumn<zorvik::TTitleButtons>("buttons");

    using B = zorvik::TTitleButtons;
    // Maximize is asked for but dropped because the size is fixed; the next row differs in
    // fixedSize alone and gets all three buttons.
    QTest::newRow("the game's fixed main window") << false << true << true << true << B{true, true, false};
    QTest::newRow("a window that can grow") << false << true << true << false << B{true, true, true};
    QTest::newRow("a window asking for close alone") << false << false << false << false << B{true, false, false};
    // A dialog keeps close alone whatever it asks for, and being able to grow, in the next row,
    // does not bring maximize back.
    QTest::newRow("a fixed dialog") << true << true << true << true << B{true, false, false};
    QTest::newRow("a dialog that can grow") << true << true << true << false << B{true, false, false};
}

void TestDesktopPlatform::titleBarButtons()
{
    QFETCH(bool, dialog);
    QFETCH(bool, asksMinimize);
    QFETCH(bool, asksMaximize);
    QFETCH(bool, fixedSize);
    QFETCH(zorvik::TTitleButtons, buttons);

    const zorvik::TTitleButtons got = zorvik::TitleButtons(dialog, asksMinimize, asksMaximize, fixedSize);
    // Compared one by one, so a failure names the button that is wrong.
    QCOMPARE(got.Close, buttons.Close);
    QCOMPARE(got.Minimize, buttons.Minimize);
    QCOMPARE(got.Maximize, buttons.Maximize);
}

// Each side of the frame, shadow and title bar, a whole number of device
// pixels at GNOME's scales (its thirds as Wayland gives them, in 120ths),
// so the compositor takes the window one to one.
void TestDesktopPlatform::titleBarOnWholeDevicePixels_data()
{
    QTest::addColumn<double>("scale");
    // Together these scales pass only sides that are multiples of 12: at 160 / 120 a side of 12
    // becomes 16 and at 150 / 120 it becomes 15, while a side of 6 would become 7.5. Keep that in
    // mind when changing a margin.
    for (const int in120ths : {120, 150, 160, 180, 200, 210, 240, 270, 300, 330, 360})
        QTest::newRow(qPrintable(QString::number(in120ths / 120.0))) << in120ths / 120.0;
}

void TestDesktopPlatform::titleBarOnWholeDevicePixels()
{
    QFETCH(double, scale);

    for (const QMargins& m : {zorvik::FrameMargins, zorvik::ShadowMargins}) {
        for (const int side : {m.left(), m.top(), m.right(), m.bottom()}) {
            const double device = side * scale;
            // Thirds such as 160 / 120 have no exact binary value, so the product may be a hair
            // off a whole number. A real miss is at least 1/12 of a pixel at these scales, far
            // above the tolerance.
            QVERIFY2(std::abs(device - std::round(device)) < 1e-9, qPrintable(QString::number(device)));
        }
    }
    // The top margin of the frame holds the title bar besides the shadow; equal tops would leave
    // the bar no height.
    QVERIFY(zorvik::FrameMargins.top() > zorvik::ShadowMargins.top());
}

void TestDesktopPlatform::platformQtStarts_data()
{
    QTest::addColumn<TDesktopSession>("session");
    QTest::addColumn<QByteArray>("qtDefault");
    QTest::addColumn<QByteArray>("platform");

    // qtDefault is what Qt would take with nothing chosen and no session type to go by; both puts
    // Wayland first, so rows can tell the default's order from the session's.
    const QByteArray xcb("xcb"), both("wayland;xcb");
    QTest::newRow("X11 session") << Session("x11") << xcb << QByteArray("xcb");
    // The session type goes before the default: "wayland" is expected although the default names
    // just "xcb".
    QTest::newRow("Wayland session") << Session("wayland") << xcb << QByteArray("wayland");
    QTest::newRow("X11 session, Wayland first by default")
        << WithoutWayland(Session("x11")) << both << QByteArray("xcb");
    QTest::newRow("no session type: Qt's default") << Session({}) << both << QByteArray("wayland");
    // Wayland leads the default list but has no display, so the next entry is taken.
    QTest::newRow("no session type, no compositor") << WithoutWayland(Session({})) << both << QByteArray("xcb");
    QTest::newRow("Wayland session, no compositor") << WithoutWayland(Session("wayland")) << xcb << QByteArray("xcb");
    QTest::newRow("chosen") << Chosen(Session("wayland"), "xcb") << both << QByteArray("xcb");
    // Case does not matter in the choice, and the answer comes in lower case. The X11 session does
    // not overrule it, for Session gives it a Wayland display too.
    QTest::newRow("chosen, upper case") << Chosen(Session("x11"), "Wayland") << xcb << QByteArray("wayland");
    QTest::newRow("chosen list, first starts") << Chosen(Session("wayland"), "xcb;wayland") << xcb << QByteArray("xcb");
    QTest::newRow("chosen list, no X display")
        << Chosen(WithoutX(Session("wayland")), "xcb;wayland") << xcb << QByteArray("wayland");
    // What follows the colon belongs to the platform's own arguments and is cut from the name.
    QTest::newRow("chosen with arguments")
        << Chosen(Session("wayland"), "offscreen:configfile=/tmp/a.json") << xcb << QByteArray("offscreen");
    QTest::newRow("argument before chosen")
        << Argument(Chosen(Session("wayland"), "wayland"), "xcb") << both << QByteArray("xcb");
    QTest::newRow("argument in a Wayland session") << Argument(Session("wayland"), "xcb") << xcb << QByteArray("xcb");
    // With neither display there is nothing to name, and the answer is empty rather than a
    // platform that would fail.
    QTest::newRow("nothing starts") << WithoutWayland(WithoutX(Session("wayland"))) << xcb << QByteArray();
}

void TestDesktopPlatform::platformQtStarts()
{
    QFETCH(TDesktopSession, session);
    QFETCH(QByteArray, qtDefault);
    QFETCH(QByteArray, platform);

    QCOMPARE(zorvik::PlatformQtStarts(session, qtDefault), platform);
}

void TestDesktopPlatform::commandLineRead_data()
{
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<QByteArray>("platform");

    QTest::newRow("none") << QByteArrayList{} << QByteArray();
    QTest::newRow("-platform") << QByteArrayList{"-platform", "xcb"} << QByteArray("xcb");
    QTest::newRow("--platform") << QByteArrayList{"--platform", "wayland"} << QByteArray("wayland");
    QTest::newRow("the last wins") << QByteArrayList{"-platform", "xcb", "-platform", "wayland"}
                                   << QByteArray("wayland");
    // The option stands last, so what follows it in argv is the closing null pointer, which must
    // not be read as a name.
    QTest::newRow("no name after it") << QByteArrayList{"-platform"} << QByteArray();
    // The option has to match as a whole: "-platformtheme" begins with "-platform", but "gtk3" is
    // no platform.
    QTest::newRow("another option") << QByteArrayList{"-platformtheme", "gtk3"} << QByteArray();
}

void TestDesktopPlatform::commandLineRead()
{
    QFETCH(QByteArrayList, arguments);
    QFETCH(QByteArray, platform);

    QByteArray program("zorvik");
    std::vector<char*> argv{program.data()};
    // data() on a byte array that is not const gives it a buffer of its own, so argv points into
    // this row's copies. They have to outlive the call and must not be altered once the pointers
    // are taken.
    for (QByteArray& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // The closing null pointer is in the vector but not in the count: for "-platform", "xcb" the
    // vector holds four entries and argc is 3.
    QCOMPARE(TDesktopSession::Current(int(argv.size()) - 1, argv.data()).PlatformArgument, platform);
}

// No application object is made: Qt reads QT_QPA_PLATFORM while one is being built, and what is
// tested here belongs before that moment.
QTEST_APPLESS_MAIN(TestDesktopPlatform)
#include "tst_desktopplatform.moc"
