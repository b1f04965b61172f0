#include <QTest>

#include "window/desktopplatform.h"

using zorvik::TDesktopSession;

namespace {

// A session of the given type and desktops, with an X display and a
// Wayland socket.
TDesktopSession Session(const QByteArray& type, const QByteArray& desktops = QByteArray("GNOME"))
{
    TDesktopSession session;
    session.SessionType = type;
    session.Desktops = desktops;
    session.XDisplay = true;
    session.WaylandDisplay = true;
    return session;
}

TDesktopSession Chosen(TDesktopSession session, const QByteArray& platform)
{
    session.ChosenPlatform = platform;
    return session;
}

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

TDesktopSession WithoutWayland(TDesktopSession session)
{
    session.WaylandDisplay = false;
    return session;
}

} // namespace

Q_DECLARE_METATYPE(TDesktopSession)

// Which platform the game runs on: when it leaves Qt's Wayland platform for
// the session's Xwayland (only on GNOME on Wayland with an X display, and
// never against the player's own choice), and which platform Qt then
// starts, which the scale follows.
class TestDesktopPlatform : public QObject {
    Q_OBJECT

private slots:
    void xwaylandOnlyOnGnomeOnWayland_data();
    void xwaylandOnlyOnGnomeOnWayland();
    void platformQtStarts_data();
    void platformQtStarts();
    void commandLineRead_data();
    void commandLineRead();
};

void TestDesktopPlatform::xwaylandOnlyOnGnomeOnWayland_data()
{
    QTest::addColumn<TDesktopSession>("session");
    QTest::addColumn<bool>("xwayland");

    QTest::newRow("GNOME on Wayland") << Session("wayland") << true;
    QTest::newRow("Ubuntu's GNOME") << Session("wayland", "ubuntu:GNOME") << true;
    QTest::newRow("platform chosen") << Chosen(Session("wayland"), "wayland") << false;
    QTest::newRow("-platform given") << Argument(Session("wayland"), "wayland") << false;
    QTest::newRow("no Xwayland") << WithoutX(Session("wayland")) << false;
    QTest::newRow("GNOME on X11") << Session("x11") << false;
    QTest::newRow("Plasma on Wayland") << Session("wayland", "KDE") << false;
    QTest::newRow("GNOME Flashback name alone") << Session("wayland", "GNOME-Flashback") << false;
}

void TestDesktopPlatform::xwaylandOnlyOnGnomeOnWayland()
{
    QFETCH(TDesktopSession, session);
    QFETCH(bool, xwayland);

    QCOMPARE(zorvik::ShouldPreferXWayland(session), xwayland);
}

void TestDesktopPlatform::platformQtStarts_data()
{
    QTest::addColumn<TDesktopSession>("session");
    QTest::addColumn<QByteArray>("qtDefault");
    QTest::addColumn<QByteArray>("platform");

    const QByteArray xcb("xcb"), both("wayland;xcb");
    QTest::newRow("X11 session") << Session("x11") << xcb << QByteArray("xcb");
    QTest::newRow("Wayland session") << Session("wayland") << xcb << QByteArray("wayland");
    QTest::newRow("X11 session, Wayland first by default")
        << WithoutWayland(Session("x11")) << both << QByteArray("xcb");
    QTest::newRow("no session type: Qt's default") << Session({}) << both << QByteArray("wayland");
    QTest::newRow("no session type, no compositor") << WithoutWayland(Session({})) << both << QByteArray("xcb");
    QTest::newRow("Wayland session, no compositor") << WithoutWayland(Session("wayland")) << xcb << QByteArray("xcb");
    QTest::newRow("chosen") << Chosen(Session("wayland"), "xcb") << both << QByteArray("xcb");
    QTest::newRow("chosen, upper case") << Chosen(Session("x11"), "Wayland") << xcb << QByteArray("wayland");
    QTest::newRow("chosen list, first starts") << Chosen(Session("wayland"), "xcb;wayland") << xcb << QByteArray("xcb");
    QTest::newRow("chosen list, no X display")
        << Chosen(WithoutX(Session("wayland")), "xcb;wayland") << xcb << QByteArray("wayland");
    QTest::newRow("chosen with arguments")
        << Chosen(Session("wayland"), "offscreen:configfile=/tmp/a.json") << xcb << QByteArray("offscreen");
    QTest::newRow("argument before chosen")
        << Argument(Chosen(Session("wayland"), "wayland"), "xcb") << both << QByteArray("xcb");
    QTest::newRow("argument in a Wayland session") << Argument(Session("wayland"), "xcb") << xcb << QByteArray("xcb");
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
    QTest::newRow("no name after it") << QByteArrayList{"-platform"} << QByteArray();
    QTest::newRow("another option") << QByteArrayList{"-platformtheme", "gtk3"} << QByteArray();
}

void TestDesktopPlatform::commandLineRead()
{
    QFETCH(QByteArrayList, arguments);
    QFETCH(QByteArray, platform);

    QByteArray program("zorvik");
    std::vector<char*> argv{program.data()};
    for (QByteArray& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    QCOMPARE(TDesktopSession::Current(int(argv.size()) - 1, argv.data()).PlatformArgument, platform);
}

QTEST_APPLESS_MAIN(TestDesktopPlatform)
#include "tst_desktopplatform.moc"
