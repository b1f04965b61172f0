/*
 * Decides, before Qt starts, whether the game on GNOME under Wayland goes through X11 or Wayland.
 * TDesktopSession::Current collects the facts from the environment, the command line and, in a
 * build with the title bar, a short query to the compositor. ChoosePlatform weighs them without
 * side effects, and ApplyPlatformChoice writes the result into the environment variables Qt reads.
 * PlatformQtStarts works on the same facts to foretell the platform Qt will take.
 */
#include "window/desktopplatform.h"

#include <QByteArrayList>
#include <QFileInfo>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#ifdef ZORVIK_GAME_TITLE_BAR
#include <QtPlugin>

#include <wayland-client.h>

Q_IMPORT_PLUGIN(TGameTitleBarPlugin)
#endif

namespace zorvik {

namespace {

// Where Qt's Wayland platform connects: WAYLAND_DISPLAY (wayland-0 when
// unset), a name in XDG_RUNTIME_DIR or a path of its own; or a socket the
// compositor handed over in WAYLAND_SOCKET.
bool HasWaylandSocket()
{
    // The variable holds the number of an open descriptor, so there is no path to look up.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET")) return true;
    QByteArray name = qgetenv("WAYLAND_DISPLAY");
    if (name.isEmpty()) name = "wayland-0";
    if (!name.startsWith('/')) {
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return false;
        name = qgetenv("XDG_RUNTIME_DIR") + '/' + name;
    }
    return QFileInfo::exists(QString::fromLocal8Bit(name));
}

bool IsGnomeOnWayland(const TDesktopSession& session)
{
    if (session.SessionType != "wayland") return false;
    // A colon-separated list, as "ubuntu:GNOME" or "GNOME-Classic:GNOME".
    for (const QByteArray& desktop : session.Desktops.split(':')) {
        // Entries are compared whole: "ubuntu:GNOME" matches at its second entry, "GNOME-Classic"
        // alone does not.
        if (desktop.compare("GNOME", Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

bool PlatformChosen(const TDesktopSession& session)
{
    return !session.ChosenPlatform.isEmpty() || !session.PlatformArgument.isEmpty();
}

#ifdef ZORVIK_GAME_TITLE_BAR

// The monitors' modes and logical sizes, as the compositor tells them
// (wl_output and xdg-output). The xdg-output interface is written out here
// as wayland-scanner would write it, with just the parts asked for.
extern const wl_interface XdgOutputInterface;
// Argument types the messages point into: the two nulls serve integer and string arguments, which
// need no interface, and the pair from index 2 serves get_xdg_output, a new xdg-output (n) for a
// given wl_output (o).
const wl_interface* XdgTypes[] = {nullptr, nullptr, &XdgOutputInterface, &wl_output_interface};
const wl_message XdgManagerRequests[] = {{"destroy", "", XdgTypes}, {"get_xdg_output", "no", XdgTypes + 2}};
const wl_interface XdgManagerInterface = {"zxdg_output_manager_v1", 2, 2, XdgManagerRequests, 0, nullptr};
const wl_message XdgOutputRequests[] = {{"destroy", "", XdgTypes}};
// libwayland finds an event's handler by its number, so the entries here and the members of
// TXdgOutputListener must keep the protocol's order. A leading 2 marks an event that exists since
// version 2.
const wl_message XdgOutputEvents[] = {{"logical_position", "ii", XdgTypes}, {"logical_size", "ii", XdgTypes},
    {"done", "", XdgTypes}, {"name", "2s", XdgTypes}, {"description", "2s", XdgTypes}};
const wl_interface XdgOutputInterface = {"zxdg_output_v1", 2, 1, XdgOutputRequests, 5, XdgOutputEvents};
// Index of get_xdg_output in XdgManagerRequests.
constexpr uint32_t GetXdgOutput = 1;

struct TXdgOutputListener {
    void (*LogicalPosition)(void*, wl_proxy*, int32_t, int32_t);
    void (*LogicalSize)(void*, wl_proxy*, int32_t, int32_t);
    void (*Done)(void*, wl_proxy*);
    void (*Name)(void*, wl_proxy*, const char*);
    void (*Description)(void*, wl_proxy*, const char*);
};

// Its address is handed to the listeners as their data. A size that is not reported stays empty,
// and MonitorScale then counts the monitor as whole.
struct TMonitor {
    wl_output* Output = nullptr;
    QSize Mode;
    QSize Logical;
};

struct TMonitors {
    std::vector<TMonitor> List;
    wl_proxy* XdgManager = nullptr;
};

// Bound at version 2: these four events and no others.
const wl_output_listener OutputListener = {
    .geometry = [](void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
                    int32_t) {},
    .mode =
        [](void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
            // A compositor may list several modes; only the one in use counts.
            if (flags & WL_OUTPUT_MODE_CURRENT) static_cast<TMonitor*>(data)->Mode = QSize(width, height);
        },
    .done = [](void*, wl_output*) {},
    .scale = [](void*, wl_output*, int32_t) {},
    .name = nullptr,
    .description = nullptr,
};

const TXdgOutputListener XdgOutputListener = {
    [](void*, wl_proxy*, int32_t, int32_t) {},
    [](void* data, wl_proxy*, int32_t width, int32_t height) {
        static_cast<TMonitor*>(data)->Logical = QSize(width, height);
    },
    [](void*, wl_proxy*) {},
    [](void*, wl_proxy*, const char*) {},
    [](void*, wl_proxy*, const char*) {},
};

const wl_registry_listener RegistryListener = {
    [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
        auto* monitors = static_cast<TMonitors*>(data);
        if (std::strcmp(interface, wl_output_interface.name) == 0) {
            TMonitor monitor;
            // Not above the advertised version, which would be a protocol error, nor above 2,
            // since later versions send name and description, for which OutputListener has null
            // handlers.
            monitor.Output = static_cast<wl_output*>(
                wl_registry_bind(registry, name, &wl_output_interface, std::min<uint32_t>(version, 2)));
            monitors->List.push_back(monitor);
        } else if (std::strcmp(interface, XdgManagerInterface.name) == 0 && !monitors->XdgManager) {
            monitors->XdgManager = static_cast<wl_proxy*>(
                wl_registry_bind(registry, name, &XdgManagerInterface, std::min<uint32_t>(version, 2)));
        }
    },
    [](void*, wl_registry*, uint32_t) {},
};

// One short exchange with the compositor before Qt's own: which monitors it
// has and how large each is in device and in logical pixels; whether one is
// at a fraction Wayland gives exactly and none at one it cannot. False
// where it cannot tell.
bool SomeMonitorIsFractional()
{
    // A socket handed over in WAYLAND_SOCKET serves one connection only:
    // Qt's.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET")) return false;
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return false;
    TMonitors monitors;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &RegistryListener, &monitors);
    bool fractional = false;
    // A round trip returns once the compositor has handled the requests before it, so the registry
    // has announced its monitors and the manager by then. Without the manager there are no logical
    // sizes to ask for and the answer stays false.
    if (wl_display_roundtrip(display) >= 0 && monitors.XdgManager) {
        for (TMonitor& monitor : monitors.List) {
            // Listeners are added only after the first round trip has filled the list, because
            // they keep pointers to its elements and a growing vector may move them.
            wl_output_add_listener(monitor.Output, &OutputListener, &monitor);
            auto* xdgOutput = wl_proxy_marshal_flags(monitors.XdgManager, GetXdgOutput, &XdgOutputInterface,
                wl_proxy_get_version(monitors.XdgManager), 0, nullptr, monitor.Output);
            wl_proxy_add_listener(xdgOutput,
                reinterpret_cast<void (**)(void)>(const_cast<TXdgOutputListener*>(&XdgOutputListener)), &monitor);
        }
        // The second round trip brings the modes and logical sizes that the listeners store.
        if (wl_display_roundtrip(display) >= 0) {
            const auto any = [&](TMonitorScale kind) {
                return std::any_of(monitors.List.begin(), monitors.List.end(),
                    [kind](const TMonitor& m) { return MonitorScale(m.Mode, m.Logical) == kind; });
            };
            // Monitors at 1.5 and 1 give true, at 1.5 and 1.502347 false.
            fractional = any(TMonitorScale::Fraction) && !any(TMonitorScale::InexactFraction);
        }
    }
    // Everything made on this connection goes with it.
    wl_display_disconnect(display);
    return fractional;
}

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
    session.XDisplay = !qEnvironmentVariableIsEmpty("DISPLAY");
    session.WaylandDisplay = HasWaylandSocket();
    // The bound leaves out a trailing -platform with no name after it; a later pair replaces an
    // earlier one.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            session.PlatformArgument = argv[++i];
    }
#ifdef ZORVIK_GAME_TITLE_BAR
    session.GameTitleBar = true;
    // Comes last because it tests the fields set above; where the test fails, the compositor is
    // not contacted.
    if (IsGnomeOnWayland(session) && !PlatformChosen(session) && session.XDisplay && session.WaylandDisplay)
        session.FractionalMonitor = SomeMonitorIsFractional();
#endif
    return session;
}

TPlatformChoice ChoosePlatform(const TDesktopSession& session)
{
    if (!IsGnomeOnWayland(session)) return {};
    TPlatformChoice choice;
    // Set before the next return, so a player who chose the platform still gets the title bar.
    if (session.GameTitleBar) choice.Decoration = "zorvik";
    if (PlatformChosen(session) || !session.XDisplay) return choice;
    choice.Platform = session.GameTitleBar && session.FractionalMonitor ? "wayland;xcb" : "xcb;wayland";
    return choice;
}

void ApplyPlatformChoice(int argc, char* argv[])
{
    const TPlatformChoice choice = ChoosePlatform(TDesktopSession::Current(argc, argv));
    // Overwrites nothing the player set: ChoosePlatform names a platform only when the variable
    // was empty.
    if (!choice.Platform.isEmpty()) qputenv("QT_QPA_PLATFORM", choice.Platform);
    if (!choice.Decoration.isEmpty() && qEnvironmentVariableIsEmpty("QT_WAYLAND_DECORATION"))
        qputenv("QT_WAYLAND_DECORATION", choice.Decoration);
}

TMonitorScale MonitorScale(QSize mode, QSize logical)
{
    if (mode.isEmpty() || logical.isEmpty()) return TMonitorScale::Whole;
    // Comparing the longer sides makes a quarter turn irrelevant: mode 3840 × 2160 with logical
    // 1440 × 2560 gives 3840 / 2560 = 1.5.
    const double scale = double(std::max(mode.width(), mode.height())) / std::max(logical.width(), logical.height());
    if (std::abs(scale - std::round(scale)) < 0.001) return TMonitorScale::Whole;
    const double in120ths = scale * 120;
    // A scale of 1.5 is 180 of the 120ths, a Fraction; 2560 / 1704 = 1.502347 comes to 180.28, off
    // by more than 0.01, so InexactFraction.
    return std::abs(in120ths - std::round(in120ths)) < 0.01 ? TMonitorScale::Fraction : TMonitorScale::InexactFraction;
}

QByteArray PlatformQtStarts(const TDesktopSession& session, const QByteArray& qtDefault)
{
    QByteArray names = session.PlatformArgument;
    if (names.isEmpty()) names = session.ChosenPlatform;
    if (names.isEmpty()) {
        names = qtDefault;
        // A default that already names the session's kind keeps its order; otherwise a default of
        // "wayland" on x11 becomes "xcb;wayland".
        if (session.SessionType == "x11" && !names.contains("xcb")) names = "xcb;" + qtDefault;
        if (session.SessionType == "wayland" && !names.contains("wayland")) names = "wayland;" + qtDefault;
    }
    const QByteArrayList platforms = names.split(';');
    for (const QByteArray& entry : platforms) {
        const QByteArray platform = entry.split(':').constFirst().trimmed().toLower();
        if (!platform.isEmpty() && CanStart(platform, session)) return platform;
    }
    // No listed platform can start, as with "xcb" and no X display.
    return {};
}

} // namespace zorvik
