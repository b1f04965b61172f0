#include <QFile>
#include <QTest>

#include <unistd.h>

#include "listeningsocket.h"
#include "probedgame.h"
#include "virtualdisplay.h"

namespace {

// A compositor that has hung: connections succeed (the system takes them
// in its stead), and it never says a word.
class TSilentCompositor {
public:
    bool IsListening() const { return FSocket.IsListening(); }
    QString Path() const { return QFile::decodeName(FSocket.Path()); }

    // How many have connected so far.
    int Connections()
    {
        for (int fd = FSocket.Accept(); fd >= 0; fd = FSocket.Accept()) {
            close(fd);
            ++FConnections;
        }
        return FConnections;
    }

private:
    TListeningSocket FSocket;
    int FConnections = 0;
};

} // namespace

// The real game on GNOME on Wayland whose compositor takes the game's
// connection and never answers, with no platform chosen: where the game
// asks the compositor how its monitors are scaled (built with its own
// title bar), it gives up in time, and the window comes up through
// Xwayland, here a virtual X display of the test's own.
class TestSilentCompositor : public QObject {
    Q_OBJECT

private slots:
    void windowComesUpOnX11();
};

void TestSilentCompositor::windowComesUpOnX11()
{
    TVirtualDisplay display;
    if (display.Name().isEmpty()) QSKIP("no Xvfb (the test command installs it with tools/deps.sh)");
    TSilentCompositor compositor;
    QVERIFY(compositor.IsListening());

    QProcessEnvironment desktop;
    desktop.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    desktop.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
    desktop.insert(QStringLiteral("WAYLAND_DISPLAY"), compositor.Path());
    desktop.insert(QStringLiteral("DISPLAY"), display.Name());
    // Neither a platform chosen nor a socket handed over.
    desktop.insert(QStringLiteral("QT_QPA_PLATFORM"), QString());
    desktop.insert(QStringLiteral("WAYLAND_SOCKET"), QString());
    const TProbedWindow window = RunProbedGame(desktop);
    QVERIFY2(window.Failure.isEmpty(), qPrintable(window.Failure));
    QCOMPARE(window.Platform, QStringLiteral("xcb"));
    // Only the game's question connects; Qt's xcb platform does not.
#ifdef ZORVIK_GAME_TITLE_BAR
    QCOMPARE(compositor.Connections(), 1);
#else
    QCOMPARE(compositor.Connections(), 0);
#endif
}

QTEST_GUILESS_MAIN(TestSilentCompositor)
#include "tst_silentcompositor.moc"
