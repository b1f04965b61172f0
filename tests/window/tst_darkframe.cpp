#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

#include "fakeportal.h"
#include "virtualdisplay.h"

namespace {

const QString Appearance = QStringLiteral("org.freedesktop.appearance");
const QString Scheme = QStringLiteral("color-scheme");
constexpr int StuckBound = 120000;

// The game's windows on the display, with the lines they have said so far.
class TWindowsOnDisplay {
public:
    TWindowsOnDisplay(const QString& display, const QString& bus, const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* variable : {"QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "WAYLAND_DISPLAY", "GTK_THEME"})
            environment.remove(QLatin1String(variable));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus);
        FProcess.setProcessEnvironment(environment);
        FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcess.start(QStringLiteral(ZORVIK_DARK_FRAME_WINDOWS), arguments);
    }
    ~TWindowsOnDisplay()
    {
        FProcess.kill();
        FProcess.waitForFinished();
    }

    // Waits until the windows have said a line that starts with `start`;
    // false if they end first.
    bool Said(const QByteArray& start)
    {
        const auto said = [&] {
            return std::any_of(
                FLines.cbegin(), FLines.cend(), [&](const QByteArray& l) { return l.startsWith(start); });
        };
        const bool ended = QTest::qWaitFor(
            [&] {
                while (FProcess.canReadLine()) FLines += FProcess.readLine().trimmed();
                return said() || FProcess.state() == QProcess::NotRunning;
            },
            StuckBound);
        return ended && said();
    }
    // The X window of the window `name` said it showed, 0 for none.
    xcb_window_t Window(const QByteArray& name) const
    {
        for (const QByteArray& line : FLines)
            if (line.startsWith("window " + name + ' ')) return xcb_window_t(line.split(' ').value(2).toULongLong());
        return 0;
    }

private:
    QProcess FProcess;
    QList<QByteArray> FLines;
};

} // namespace

// Under X11 the window manager draws the frames, and GNOME 43's Mutter draws
// a window's frame dark where the window's _GTK_THEME_VARIANT says "dark".
// Every window of the game says so while the game wears the dark colours:
// the main window as the desktop turns dark, the dialog and the message box
// opened after that as they show; none says it once the desktop is light
// again, or where the player's own style keeps the colours light.
class TestDarkFrame : public QObject {
    Q_OBJECT

private slots:
    void framesFollowTheColours_data();
    void framesFollowTheColours();

private:
    // The variant the window says, "(none)" when it says none, or what is
    // wrong with it.
    QByteArray Variant(xcb_window_t window);

    xcb_connection_t* FConnection = nullptr;
};

QByteArray TestDarkFrame::Variant(xcb_window_t window)
{
    const auto atom = [this](const char* name) {
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(FConnection, xcb_intern_atom(FConnection, 0, qstrlen(name), name), nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    };
    const xcb_atom_t variant = atom("_GTK_THEME_VARIANT"), text = atom("UTF8_STRING");
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(
            FConnection, xcb_get_property(FConnection, 0, window, variant, XCB_ATOM_ANY, 0, 64), nullptr),
        &std::free);
    if (!reply) return "no answer for window " + QByteArray::number(window);
    if (reply->type == XCB_ATOM_NONE) return "(none)";
    if (reply->type != text || reply->format != 8) return "not UTF8_STRING";
    return QByteArray(
        static_cast<const char*>(xcb_get_property_value(reply.get())), xcb_get_property_value_length(reply.get()));
}

void TestDarkFrame::framesFollowTheColours_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("whileDark");

    QTest::newRow("the desktop's look") << QStringList() << QByteArray("dark");
    QTest::newRow("the player's own style")
        << QStringList{QStringLiteral("-style"), QStringLiteral("fusion")} << QByteArray("(none)");
}

void TestDarkFrame::framesFollowTheColours()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, whileDark);

    TVirtualDisplay display;
    if (display.Name().isEmpty()) QSKIP("no Xvfb (the test command installs it with tools/deps.sh)");
    TPrivateBus bus;
    if (bus.Address().isEmpty()) QSKIP("no dbus-daemon (the test command installs it with tools/deps.sh)");
    TFakePortal portal(bus.Connect(QStringLiteral("portal")), TFakePortal::TAnswer::AtOnce);
    QVERIFY(portal.Registered());
    portal.Set(Appearance, Scheme, 1u);

    FConnection = xcb_connect(display.Name().toLocal8Bit().constData(), nullptr);
    const auto disconnect = qScopeGuard([this] { xcb_disconnect(std::exchange(FConnection, nullptr)); });
    QVERIFY(!xcb_connection_has_error(FConnection));

    TWindowsOnDisplay windows(display.Name(), bus.Address(), arguments);
    QVERIFY(windows.Said("window main"));
    QVERIFY(windows.Said("look dark"));
    QVERIFY(windows.Said("window message"));
    for (const char* name : {"main", "scores", "message"}) {
        const xcb_window_t window = windows.Window(name);
        QVERIFY2(window, name);
        const QByteArray variant = Variant(window);
        QVERIFY2(variant == whileDark, qPrintable(QStringLiteral("%1 says %2").arg(name, variant)));
    }

    portal.Change(Appearance, Scheme, 2u);
    QVERIFY(windows.Said("look light"));
    for (const char* name : {"main", "scores", "message"}) {
        const QByteArray variant = Variant(windows.Window(name));
        QVERIFY2(variant == "(none)", qPrintable(QStringLiteral("%1 says %2").arg(name, variant)));
    }
}

QTEST_GUILESS_MAIN(TestDarkFrame)
#include "tst_darkframe.moc"
