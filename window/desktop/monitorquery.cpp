#include "window/desktop/monitorquery.h"

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <list>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "window/desktop/desktopplatform.h"
#include "window/desktop/xdgoutput.h"

namespace zorvik {

namespace {

using TClock = std::chrono::steady_clock;

// A socket connected to `path` without waiting for the compositor: one that
// has stopped taking connections (its backlog full) would hold a blocking
// connect for as long as it hangs. -1 where it cannot connect at once.
int ConnectAtOnce(const QByteArray& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof address.sun_path) return -1;
    std::memcpy(address.sun_path, path.constData(), path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The connection to the compositor, whose every wait ends by a deadline.
class TConnection {
public:
    explicit TConnection(const QByteArray& path)
    {
        // wl_display_connect_to_fd closes the socket where it fails.
        const int fd = ConnectAtOnce(path);
        if (fd >= 0) FDisplay = wl_display_connect_to_fd(fd);
    }
    ~TConnection()
    {
        if (FDisplay) wl_display_disconnect(FDisplay);
    }
    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;

    wl_display* Display() const { return FDisplay; }

    // One turn of the exchange: handles the events already read, or sends
    // what is asked and waits, until `deadline` at the latest, to read and
    // handle what comes. False on a timeout, an error or a hang-up.
    bool Exchange(TClock::time_point deadline);

private:
    wl_display* FDisplay = nullptr;
};

bool TConnection::Exchange(TClock::time_point deadline)
{
    if (wl_display_prepare_read(FDisplay) != 0) return wl_display_dispatch_pending(FDisplay) >= 0;
    pollfd connection{wl_display_get_fd(FDisplay), POLLIN, 0};
    // A full socket buffer keeps the rest of the requests until the
    // compositor has read some: wait for room too, then.
    if (wl_display_flush(FDisplay) < 0) {
        if (errno != EAGAIN) {
            wl_display_cancel_read(FDisplay);
            return false;
        }
        connection.events |= POLLOUT;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - TClock::now()).count();
    const int ready = left > 0 ? poll(&connection, 1, int(std::min<decltype(left)>(left, INT_MAX))) : 0;
    const int pollError = errno;
    // A hang-up comes with POLLIN: the read finds the end and fails.
    if (ready > 0 && (connection.revents & POLLIN))
        return wl_display_read_events(FDisplay) >= 0 && wl_display_dispatch_pending(FDisplay) >= 0;
    wl_display_cancel_read(FDisplay);
    // A signal: the next turn waits again, toward the same deadline.
    if (ready < 0) return pollError == EINTR;
    // Room to write: the next turn sends the rest.
    return ready > 0 && !(connection.revents & (POLLERR | POLLHUP | POLLNVAL));
}

// Knows when the compositor has answered everything asked of it: the
// callback of a wl_display_sync sent after the questions comes once the
// compositor has handled them all, and so has sent every answer before it.
class TAnswers {
public:
    explicit TAnswers(wl_display* display)
        : FDisplay(display)
    {
    }
    ~TAnswers()
    {
        if (FSync) wl_callback_destroy(FSync);
    }
    TAnswers(const TAnswers&) = delete;
    TAnswers& operator=(const TAnswers&) = delete;

    // Something was asked that the compositor answers.
    void Asked() { FAsked = true; }

    // Whether answers are still to come. Sends a sync for what was asked
    // since the last one came back.
    bool Awaited()
    {
        if (!FSync && FAsked) {
            FAsked = false;
            FSync = wl_display_sync(FDisplay);
            // Without a callback (no memory) the answers never count as
            // complete: the deadline ends the question.
            if (!FSync) return true;
            wl_callback_add_listener(FSync, &Listener, this);
        }
        return FSync;
    }

private:
    static const wl_callback_listener Listener;

    wl_display* FDisplay;
    wl_callback* FSync = nullptr;
    bool FAsked = false;
};

const wl_callback_listener TAnswers::Listener = {
    .done =
        [](void* data, wl_callback* sync, uint32_t) {
            wl_callback_destroy(sync);
            static_cast<TAnswers*>(data)->FSync = nullptr;
        },
};

// Tells the compositor that an xdg-output object goes, and frees its proxy.
void DestroyXdgObject(wl_proxy* object)
{
    wl_proxy_marshal_flags(object, XdgDestroy, nullptr, wl_proxy_get_version(object), WL_MARSHAL_FLAG_DESTROY);
}

struct TXdgOutputListener {
    void (*LogicalPosition)(void*, wl_proxy*, int32_t, int32_t);
    void (*LogicalSize)(void*, wl_proxy*, int32_t, int32_t);
    void (*Done)(void*, wl_proxy*);
    void (*Name)(void*, wl_proxy*, const char*);
    void (*Description)(void*, wl_proxy*, const char*);
};

// One monitor: its wl_output and, once asked for, its xdg-output, both
// destroyed with it, and the sizes they tell. Their listeners hold its
// address, so it must never move.
class TMonitor {
public:
    explicit TMonitor(wl_output* output)
        : FOutput(output)
    {
        wl_output_add_listener(FOutput, &OutputListener, this);
    }
    ~TMonitor()
    {
        if (FXdgOutput) DestroyXdgObject(FXdgOutput);
        wl_output_destroy(FOutput);
    }
    TMonitor(const TMonitor&) = delete;
    TMonitor& operator=(const TMonitor&) = delete;

    // Asks the xdg-output manager for the logical size, once.
    void AskLogicalSize(wl_proxy* manager)
    {
        if (FXdgOutput) return;
        FXdgOutput = wl_proxy_marshal_flags(
            manager, XdgGetOutput, &XdgOutputInterface, wl_proxy_get_version(manager), 0, nullptr, FOutput);
        if (FXdgOutput)
            wl_proxy_add_listener(FXdgOutput,
                reinterpret_cast<void (**)(void)>(const_cast<TXdgOutputListener*>(&XdgOutputListener)), this);
    }

    const TMonitorSize& Size() const { return FSize; }

private:
    static const wl_output_listener OutputListener;
    static const TXdgOutputListener XdgOutputListener;

    wl_output* FOutput;
    wl_proxy* FXdgOutput = nullptr;
    TMonitorSize FSize;
};

// Bound at version 2: these four events and no others.
const wl_output_listener TMonitor::OutputListener = {
    .geometry = [](void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
                    int32_t) {},
    .mode =
        [](void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
            if (flags & WL_OUTPUT_MODE_CURRENT) static_cast<TMonitor*>(data)->FSize.Mode = QSize(width, height);
        },
    .done = [](void*, wl_output*) {},
    .scale = [](void*, wl_output*, int32_t) {},
    .name = nullptr,
    .description = nullptr,
};

const TXdgOutputListener TMonitor::XdgOutputListener = {
    [](void*, wl_proxy*, int32_t, int32_t) {},
    [](void* data, wl_proxy*, int32_t width, int32_t height) {
        static_cast<TMonitor*>(data)->FSize.Logical = QSize(width, height);
    },
    [](void*, wl_proxy*) {},
    [](void*, wl_proxy*, const char*) {},
    [](void*, wl_proxy*, const char*) {},
};

// The registry and what the question binds from it: every monitor as the
// compositor announces it, while the question runs too, and the xdg-output
// manager. A list keeps the monitors: one plugged in mid-question joins it
// without moving the others from where their listeners point.
class TMonitorRegistry {
public:
    TMonitorRegistry(wl_display* display, TAnswers& answers)
        : FAnswers(answers)
        , FRegistry(wl_display_get_registry(display))
    {
        wl_registry_add_listener(FRegistry, &Listener, this);
        FAnswers.Asked();
    }
    ~TMonitorRegistry()
    {
        FMonitors.clear();
        if (FXdgManager) DestroyXdgObject(FXdgManager);
        wl_registry_destroy(FRegistry);
    }
    TMonitorRegistry(const TMonitorRegistry&) = delete;
    TMonitorRegistry& operator=(const TMonitorRegistry&) = delete;

    std::vector<TMonitorSize> Sizes() const
    {
        std::vector<TMonitorSize> sizes;
        for (const TMonitor& monitor : FMonitors) sizes.push_back(monitor.Size());
        return sizes;
    }

private:
    static const wl_registry_listener Listener;

    void Announced(uint32_t name, const char* interface, uint32_t version);

    TAnswers& FAnswers;
    wl_registry* FRegistry;
    wl_proxy* FXdgManager = nullptr;
    std::list<TMonitor> FMonitors;
};

void TMonitorRegistry::Announced(uint32_t name, const char* interface, uint32_t version)
{
    // Version 2 of both: the events their listeners know.
    const uint32_t bound = std::min<uint32_t>(version, 2);
    if (std::strcmp(interface, wl_output_interface.name) == 0) {
        if (auto* output = static_cast<wl_output*>(wl_registry_bind(FRegistry, name, &wl_output_interface, bound)))
            FMonitors.emplace_back(output);
    } else if (std::strcmp(interface, XdgOutputManagerInterface.name) == 0 && !FXdgManager) {
        FXdgManager = static_cast<wl_proxy*>(wl_registry_bind(FRegistry, name, &XdgOutputManagerInterface, bound));
    } else {
        return;
    }
    // The manager and the monitors come in any order.
    if (FXdgManager)
        for (TMonitor& monitor : FMonitors) monitor.AskLogicalSize(FXdgManager);
    FAnswers.Asked();
}

const wl_registry_listener TMonitorRegistry::Listener = {
    .global = [](void* data, wl_registry*, uint32_t name, const char* interface,
                  uint32_t version) { static_cast<TMonitorRegistry*>(data)->Announced(name, interface, version); },
    .global_remove = [](void*, wl_registry*, uint32_t) {},
};

} // namespace

std::vector<TMonitorSize> AskMonitors(const QByteArray& socketPath, std::chrono::milliseconds bound)
{
    const TClock::time_point deadline = TClock::now() + bound;
    TConnection connection(socketPath);
    if (!connection.Display()) return {};
    // Gone in reverse order: every proxy before the connection.
    TAnswers answers(connection.Display());
    const TMonitorRegistry registry(connection.Display(), answers);
    while (answers.Awaited())
        if (!connection.Exchange(deadline)) return {};
    return registry.Sizes();
}

bool SomeMonitorIsFractional(const std::vector<TMonitorSize>& monitors)
{
    const auto any = [&monitors](TMonitorScale kind) {
        return std::any_of(monitors.begin(), monitors.end(),
            [kind](const TMonitorSize& m) { return MonitorScale(m.Mode, m.Logical) == kind; });
    };
    return any(TMonitorScale::Fraction) && !any(TMonitorScale::InexactFraction);
}

} // namespace zorvik
