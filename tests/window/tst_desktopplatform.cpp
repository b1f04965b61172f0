#include <QTest>

#include "window/desktopplatform.h"

// When the game leaves Qt's Wayland platform for the session's Xwayland:
// only on GNOME on Wayland with an X display, and never against the
// player's own choice of platform.
class TestDesktopPlatform : public QObject {
    Q_OBJECT

private slots:
    void xwaylandOnlyOnGnomeOnWayland_data();
    void xwaylandOnlyOnGnomeOnWayland();
};

void TestDesktopPlatform::xwaylandOnlyOnGnomeOnWayland_data()
{
    QTest::addColumn<QByteArray>("chosen");
    QTest::addColumn<QByteArray>("argument");
    QTest::addColumn<QByteArray>("session");
    QTest::addColumn<QByteArray>("desktops");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<bool>("xwayland");

    QTest::newRow("GNOME on Wayland") << QByteArray() << QByteArray() << QByteArray("wayland") << QByteArray("GNOME")
                                      << QByteArray(":0") << true;
    QTest::newRow("Ubuntu's GNOME") << QByteArray() << QByteArray() << QByteArray("wayland")
                                    << QByteArray("ubuntu:GNOME") << QByteArray(":1") << true;
    QTest::newRow("platform chosen") << QByteArray("wayland") << QByteArray() << QByteArray("wayland")
                                     << QByteArray("GNOME") << QByteArray(":0") << false;
    QTest::newRow("-platform given") << QByteArray() << QByteArray("-platform") << QByteArray("wayland")
                                     << QByteArray("GNOME") << QByteArray(":0") << false;
    QTest::newRow("--platform given") << QByteArray() << QByteArray("--platform") << QByteArray("wayland")
                                      << QByteArray("GNOME") << QByteArray(":0") << false;
    QTest::newRow("no Xwayland") << QByteArray() << QByteArray() << QByteArray("wayland") << QByteArray("GNOME")
                                 << QByteArray() << false;
    QTest::newRow("GNOME on X11") << QByteArray() << QByteArray() << QByteArray("x11") << QByteArray("GNOME")
                                  << QByteArray(":0") << false;
    QTest::newRow("Plasma on Wayland") << QByteArray() << QByteArray() << QByteArray("wayland") << QByteArray("KDE")
                                       << QByteArray(":0") << false;
    QTest::newRow("GNOME Flashback name alone") << QByteArray() << QByteArray() << QByteArray("wayland")
                                                << QByteArray("GNOME-Flashback") << QByteArray(":0") << false;
}

void TestDesktopPlatform::xwaylandOnlyOnGnomeOnWayland()
{
    QFETCH(QByteArray, chosen);
    QFETCH(QByteArray, argument);
    QFETCH(QByteArray, session);
    QFETCH(QByteArray, desktops);
    QFETCH(QByteArray, display);
    QFETCH(bool, xwayland);

    QByteArray program("zorvik");
    QByteArray value("xcb");
    char* argv[] = {program.data(), argument.data(), value.data(), nullptr};
    const int argc = argument.isEmpty() ? 1 : 3;
    QCOMPARE(zorvik::ShouldPreferXWayland(
                 chosen.constData(), argc, argv, session.constData(), desktops.constData(), display.constData()),
        xwayland);
}

QTEST_APPLESS_MAIN(TestDesktopPlatform)
#include "tst_desktopplatform.moc"
