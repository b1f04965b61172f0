#include "window/desktopplatform.h"

#include <QByteArrayList>
#include <QFileInfo>
#include <QtGlobal>

#include <cstring>

namespace zorvik {

namespace {

// Where Qt's Wayland platform connects: WAYLAND_DISPLAY (wayland-0 when
// unset), a name in XDG_RUNTIME_DIR or a path of its own; or a socket the
// compositor handed over in WAYLAND_SOCKET.
bool HasWaylandSocket()
{
    if (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET")) return true;
    QByteArray name = qgetenv("WAYLAND_DISPLAY");
    if (name.isEmpty()) name = "wayland-0";
    if (!name.startsWith('/')) {
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return false;
        name = qgetenv("XDG_RUNTIME_DIR") + '/' + name;
    }
    return QFileInfo::exists(QString::fromLocal8Bit(name));
}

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
    session.XDisplay = !qEnvironmentVariableIsEmpty("DISPLAY");
    session.WaylandDisplay = HasWaylandSocket();
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            session.PlatformArgument = argv[++i];
    }
    return session;
}

bool ShouldPreferXWayland(const TDesktopSession& session)
{
    if (!session.ChosenPlatform.isEmpty() || !session.PlatformArgument.isEmpty() || !session.XDisplay) return false;
    if (session.SessionType != "wayland") return false;
    // A colon-separated list, as "ubuntu:GNOME" or "GNOME-Classic:GNOME".
    for (const QByteArray& desktop : session.Desktops.split(':')) {
        if (desktop.compare("GNOME", Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

void PreferXWaylandOnGnome(int argc, char* argv[])
{
    if (ShouldPreferXWayland(TDesktopSession::Current(argc, argv))) qputenv("QT_QPA_PLATFORM", "xcb;wayland");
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
