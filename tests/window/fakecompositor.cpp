/*
 * Serves Wayland to a client from a thread of its own. The constructor sets up the display and
 * starts the loop last; from then on the callbacks run on that thread, and the destructor joins it
 * before it touches what they share. Accept hands a connection to libwayland, whose binds reach
 * BindOutput and BindXdgManager. BindOutput leaves the monitor as the wl_output's user data, where
 * GetXdgOutput finds it to answer with the logical size.
 */
#include "fakecompositor.h"

#include <wayland-server.h>

#include <cerrno>

#include <sys/eventfd.h>
#include <unistd.h>

#include "window/desktop/xdgoutput.h"

using zorvik::XdgOutputInterface;
using zorvik::XdgOutputManagerInterface;

namespace {

// Serves as release and as both Destroy requests: all three have this signature and need nothing
// but the resource gone.
void DestroyResource(wl_client*, wl_resource* resource)
{
    wl_resource_destroy(resource);
}

const struct wl_output_interface OutputRequests = {.release = DestroyResource};

// zxdg_output_manager_v1's requests and zxdg_output_v1's, in the order of
// the protocol.
struct TXdgManagerRequests {
    // libwayland picks the handler by the request's opcode, its place in this table: 0 is Destroy,
    // 1 is GetXdgOutput.
    void (*Destroy)(wl_client*, wl_resource*);
    void (*GetXdgOutput)(wl_client*, wl_resource*, uint32_t, wl_resource*);
};
struct TXdgOutputRequests {
    void (*Destroy)(wl_client*, wl_resource*);
};
const TXdgOutputRequests XdgOutputRequests = {DestroyResource};

} // namespace

TFakeCompositor::TFakeCompositor(
    TCompositorConduct conduct, const QList<TFakeMonitor>& monitors, std::optional<TFakeMonitor> pluggedIn)
    : FConduct(conduct)
    , FDisplay(wl_display_create())
    , FStop(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    , FPluggedIn(pluggedIn)
{
    // With no thread started, the destructor skips the join and frees only what exists.
    if (!IsServing()) return;
    wl_event_loop* loop = wl_display_get_event_loop(FDisplay);
    if (FConduct == TCompositorConduct::Full) {
        // Connections of its own that it never takes fill the backlog.
        for (int fd = FSocket.Connect(); fd >= 0; fd = FSocket.Connect()) FHeld.push_back(fd);
        // Only EAGAIN counts as a full backlog; after another error IsServing gives false. errno
        // is still the last Connect's, so no other call may come in between.
        FFillFailed = errno != EAGAIN;
    } else {
        FSources[0] = wl_event_loop_add_fd(loop, FSocket.Fd(), WL_EVENT_READABLE, &TFakeCompositor::Accept, this);
    }
    // The eventfd is never read and so stays readable: a stop written before the thread has
    // entered wl_display_run still ends the loop.
    FSources[1] = wl_event_loop_add_fd(
        loop, FStop, WL_EVENT_READABLE,
        [](int, uint32_t, void* display) {
            wl_display_terminate(static_cast<wl_display*>(display));
            return 0;
        },
        FDisplay);
    for (const TFakeMonitor& monitor : monitors) AddMonitor(monitor);
    wl_global_create(FDisplay, &XdgOutputManagerInterface, 2, this, &TFakeCompositor::BindXdgManager);
    FThread = std::thread(wl_display_run, FDisplay);
}

TFakeCompositor::~TFakeCompositor()
{
    if (FThread.joinable()) {
        // The loop ends once it sees the eventfd readable.
        const uint64_t one = 1;
        while (write(FStop, &one, sizeof one) < 0 && errno == EINTR) { }
        FThread.join();
    }
    // Only after the join, as Accept adds to this list on the thread.
    for (const int fd : FHeld) close(fd);
    // The loop goes with the display, but leaves its sources to their owner.
    for (wl_event_source* source : FSources)
        if (source) wl_event_source_remove(source);
    if (FDisplay) {
        // wl_display_destroy does not end the clients itself, so they go first, while their
        // display still exists.
        wl_display_destroy_clients(FDisplay);
        wl_display_destroy(FDisplay);
    }
    if (FStop >= 0) close(FStop);
}

int TFakeCompositor::Accept(int, uint32_t, void* data)
{
    auto* compositor = static_cast<TFakeCompositor*>(data);
    const int fd = compositor->FSocket.Accept();
    if (fd < 0) return 0;
    switch (compositor->FConduct) {
    case TCompositorConduct::Answers:
        // A client once created owns the descriptor; only after a failure does it have to be
        // closed here.
        if (!wl_client_create(compositor->FDisplay, fd)) close(fd);
        break;
    case TCompositorConduct::Silent: compositor->FHeld.push_back(fd); break;
    case TCompositorConduct::HangsUp:
    case TCompositorConduct::Full: close(fd); break;
    }
    return 0;
}

void TFakeCompositor::AddMonitor(const TFakeMonitor& monitor)
{
    FMonitors.push_back(monitor);
    // Clients that already hold a registry are told of the new global too, which is how a monitor
    // plugged in later reaches them.
    wl_global_create(FDisplay, &wl_output_interface, 4, &FMonitors.back(), &TFakeCompositor::BindOutput);
}

// As Mutter tells a monitor: the current mode first, here followed by one
// that is not current (a client must not take that one).
void TFakeCompositor::BindOutput(wl_client* client, void* data, uint32_t version, uint32_t id)
{
    const auto* monitor = static_cast<const TFakeMonitor*>(data);
    wl_resource* output = wl_resource_create(client, &wl_output_interface, int(version), id);
    if (!output) return wl_client_post_no_memory(client);
    wl_resource_set_implementation(output, &OutputRequests, data, nullptr);
    wl_output_send_geometry(
        output, 0, 0, 300, 200, WL_OUTPUT_SUBPIXEL_UNKNOWN, "Zorvik", "Test monitor", WL_OUTPUT_TRANSFORM_NORMAL);
    wl_output_send_mode(output, WL_OUTPUT_MODE_CURRENT | WL_OUTPUT_MODE_PREFERRED, monitor->Mode.width(),
        monitor->Mode.height(), 60000);
    wl_output_send_mode(output, 0, 1024, 768, 60000);
    // The version is the one the client bound; scale and done exist from version 2 on.
    if (version >= 2) wl_output_send_scale(output, 1);
    if (version >= 2) wl_output_send_done(output);
}

void TFakeCompositor::BindXdgManager(wl_client* client, void* data, uint32_t version, uint32_t id)
{
    // Static, since libwayland keeps a pointer to the table and not a copy.
    static const TXdgManagerRequests Requests = {DestroyResource, &TFakeCompositor::GetXdgOutput};
    wl_resource* manager = wl_resource_create(client, &XdgOutputManagerInterface, int(version), id);
    if (!manager) return wl_client_post_no_memory(client);
    wl_resource_set_implementation(manager, &Requests, data, nullptr);
}

void TFakeCompositor::GetXdgOutput(wl_client* client, wl_resource* manager, uint32_t id, wl_resource* output)
{
    auto* compositor = static_cast<TFakeCompositor*>(wl_resource_get_user_data(manager));
    // The monitor plugged in now reaches the client before this answer.
    if (compositor->FPluggedIn) {
        // Emptied after use: a client that asks about two outputs sees one new global, at its
        // first request.
        compositor->AddMonitor(*compositor->FPluggedIn);
        compositor->FPluggedIn.reset();
    }
    const auto* monitor = static_cast<const TFakeMonitor*>(wl_resource_get_user_data(output));
    const int version = wl_resource_get_version(manager);
    wl_resource* xdgOutput = wl_resource_create(client, &XdgOutputInterface, version, id);
    if (!xdgOutput) return wl_client_post_no_memory(client);
    wl_resource_set_implementation(xdgOutput, &XdgOutputRequests, nullptr, nullptr);
    wl_resource_post_event(xdgOutput, zorvik::XdgLogicalPosition, 0, 0);
    wl_resource_post_event(xdgOutput, zorvik::XdgLogicalSize, monitor->Logical.width(), monitor->Logical.height());
    if (version >= 2) {
        wl_resource_post_event(xdgOutput, zorvik::XdgName, "TEST-1");
        wl_resource_post_event(xdgOutput, zorvik::XdgDescription, "Test monitor");
    }
    wl_resource_post_event(xdgOutput, zorvik::XdgDone);
}
