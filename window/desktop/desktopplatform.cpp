#include "window/desktop/desktopplatform.h"

#include <QByteArrayList>
#include <QFileInfo>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstring>

#ifdef ZORVIK_GAME_TITLE_BAR
#include <QtPlugin>

#include <chrono>

#include "window/desktop/monitorquery.h"

Q_IMPORT_PLUGIN(TGameTitleBarPlugin)
#endif

namespace zorvik {

namespace {

// The path of the socket where Qt's Wayland platform connects:
// WAYLAND_DISPLAY (wayland-0 when unset), a name in XDG_RUNTIME_DIR or a
// path of its own. Empty where none is named.
QByteArray WaylandSocketPath()
{
    QByteArray name = qgetenv("WAYLAND_DISPLAY");
    if (name.isEmpty()) name = "wayland-0";
    if (name.startsWith('/')) return name;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return {};
    return qgetenv("XDG_RUNTIME_DIR") + '/' + name;
}

// Qt's Wayland platform has a compositor to connect to: at that socket, or
// one the compositor handed over in WAYLAND_SOCKET.
bool HasWaylandSocket()
{
    if (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET")) return true;
    const QByteArray path = WaylandSocketPath();
    return !path.isEmpty() && QFileInfo::exists(QString::fromLocal8Bit(path));
}

bool IsGnomeOnWayland(const TDesktopSession& session)
{
    if (session.SessionType != "wayland") return false;
    // A colon-separated list, as "ubuntu:GNOME" or "GNOME-Classic:GNOME".
    for (const QByteArray& desktop : session.Desktops.split(':')) {
        if (desktop.compare("GNOME", Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

bool PlatformChosen(const TDesktopSession& session)
{
    return !session.ChosenPlatform.isEmpty() || !session.PlatformArgument.isEmpty();
}

#ifdef ZORVIK_GAME_TITLE_BAR

// How long the game waits, before its window shows, for the compositor to
// tell how its monitors are scaled, the connect included. With a compositor
// that answers, the exchange takes about a millisecond (measured against
// the tests' own); one that has not answered by then is hung or swamped, and
// the game's window does not wait on it: the game runs through Xwayland, as
// at whole scales.
constexpr std::chrono::milliseconds MonitorQuestionBound{500};

#endif

bool CanStart(const QByteArray& platform, const TDesktopSession& session)
{
    if (platform == "xcb") return session.XDisplay;
    if (platform.startsWith("wayland")) return session.WaylandDisplay;
    return true;
}

} // namespace

TDesktopSession TDesktopSession::Current(int argc, char* argv[])
{
    TDesktopSession session;
    session.ChosenPlatform = qgetenv("QT_QPA_PLATFORM");
    session.SessionType = qgetenv("XDG_SESSION_TYPE");
    session.Desktops = qgetenv("XDG_CURRENT_DESKTOP");
    session.ChosenDecoration = qgetenv("QT_WAYLAND_DECORATION");
    // As Qt reads it: a number, and anything but 0 turns the title bars off.
    session.DecorationsDisabled = qgetenv("QT_WAYLAND_DISABLE_WINDOWDECORATION").toInt() != 0;
    session.XDisplay = !qEnvironmentVariableIsEmpty("DISPLAY");
    session.WaylandDisplay = HasWaylandSocket();
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            session.PlatformArgument = argv[++i];
    }
#ifdef ZORVIK_GAME_TITLE_BAR
    session.GameTitleBar = true;
    // One short exchange with the compositor before Qt's own; not on a
    // socket handed over in WAYLAND_SOCKET, which serves one connection
    // only: Qt's.
    if (IsGnomeOnWayland(session) && !PlatformChosen(session) && session.XDisplay && session.WaylandDisplay
        && qEnvironmentVariableIsEmpty("WAYLAND_SOCKET"))
        session.FractionalMonitor = SomeMonitorIsFractional(AskMonitors(WaylandSocketPath(), MonitorQuestionBound));
#endif
    return session;
}

TPlatformChoice ChoosePlatform(const TDesktopSession& session)
{
    if (!IsGnomeOnWayland(session)) return {};
    TPlatformChoice choice;
    const bool ownChosen = session.ChosenDecoration.isEmpty() || session.ChosenDecoration == "zorvik";
    const bool ownFrame = session.GameTitleBar && ownChosen && !session.DecorationsDisabled;
    if (ownFrame && session.ChosenDecoration.isEmpty()) choice.Decoration = "zorvik";
    if (PlatformChosen(session) || !session.XDisplay) return choice;
    const bool nothingCut = ownFrame || (session.GameTitleBar && session.DecorationsDisabled);
    choice.Platform = nothingCut && session.FractionalMonitor ? "wayland;xcb" : "xcb;wayland";
    return choice;
}

void ApplyPlatformChoice(int argc, char* argv[])
{
    const TPlatformChoice choice = ChoosePlatform(TDesktopSession::Current(argc, argv));
    if (!choice.Platform.isEmpty()) qputenv("QT_QPA_PLATFORM", choice.Platform);
    if (!choice.Decoration.isEmpty() && qEnvironmentVariableIsEmpty("QT_WAYLAND_DECORATION"))
        qputenv("QT_WAYLAND_DECORATION", choice.Decoration);
}

TMonitorScale MonitorScale(QSize mode, QSize logical)
{
    if (mode.isEmpty() || logical.isEmpty()) return TMonitorScale::Whole;
    const double scale = double(std::max(mode.width(), mode.height())) / std::max(logical.width(), logical.height());
    if (std::abs(scale - std::round(scale)) < 0.001) return TMonitorScale::Whole;
    const double in120ths = scale * 120;
    return std::abs(in120ths - std::round(in120ths)) < 0.01 ? TMonitorScale::Fraction : TMonitorScale::InexactFraction;
}

QByteArray PlatformQtStarts(const TDesktopSession& session, const QByteArray& qtDefault)
{
    QByteArray names = session.PlatformArgument;
    if (names.isEmpty()) names = session.ChosenPlatform;
    if (names.isEmpty()) {
        names = qtDefault;
        if (session.SessionType == "x11" && !names.contains("xcb")) names = "xcb;" + qtDefault;
        if (session.SessionType == "wayland" && !names.contains("wayland")) names = "wayland;" + qtDefault;
    }
    const QByteArrayList platforms = names.split(';');
    for (const QByteArray& entry : platforms) {
        const QByteArray platform = entry.split(':').constFirst().trimmed().toLower();
        if (!platform.isEmpty() && CanStart(platform, session)) return platform;
    }
    return {};
}

} // namespace zorvik
