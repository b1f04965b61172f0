#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>

#include <list>
#include <optional>
#include <thread>
#include <vector>

#include "listeningsocket.h"

struct wl_display;
struct wl_event_source;

// A monitor as the fake compositor describes it.
struct TFakeMonitor {
    QSize Mode;    // the current one, in device pixels
    QSize Logical; // its size in logical pixels
};

// What the fake compositor does with a client that connects.
enum class TCompositorConduct {
    Answers, // as a compositor: its monitors as wl_output (version 4) and xdg-output (version 2) globals
    Silent,  // takes the connection and never says a word, as a hung compositor
    HangsUp, // closes the connection at once
    Full,    // takes no more connections: its backlog is full, as a hung compositor's with clients waiting
};

// A Wayland compositor of the test's own, served with libwayland-server on a
// thread of its own until it goes, on a socket in a folder of its own. One
// monitor more can be plugged in while the client is asking: announced as a
// new wl_output global the moment the client first asks for a logical size,
// before that answer.
class TFakeCompositor {
public:
    TFakeCompositor(TCompositorConduct conduct, const QList<TFakeMonitor>& monitors,
        std::optional<TFakeMonitor> pluggedIn = std::nullopt);
    ~TFakeCompositor();
    TFakeCompositor(const TFakeCompositor&) = delete;
    TFakeCompositor& operator=(const TFakeCompositor&) = delete;

    bool IsServing() const { return FSocket.IsListening() && FDisplay && FStop >= 0 && !FFillFailed; }
    const QByteArray& SocketPath() const { return FSocket.Path(); }

private:
    static int Accept(int fd, uint32_t mask, void* data);
    static void BindOutput(struct wl_client* client, void* data, uint32_t version, uint32_t id);
    static void BindXdgManager(struct wl_client* client, void* data, uint32_t version, uint32_t id);
    static void GetXdgOutput(
        struct wl_client* client, struct wl_resource* manager, uint32_t id, struct wl_resource* output);
    void AddMonitor(const TFakeMonitor& monitor);

    TCompositorConduct FConduct;
    TListeningSocket FSocket;
    wl_display* FDisplay = nullptr;
    int FStop = -1;                    // an eventfd that ends the thread's loop
    wl_event_source* FSources[2] = {}; // the listening socket's, the eventfd's
    // Each monitor's global points at its entry: a list never moves one.
    std::list<TFakeMonitor> FMonitors;
    std::optional<TFakeMonitor> FPluggedIn;
    std::vector<int> FHeld;   // the connections a silent or a full compositor keeps
    bool FFillFailed = false; // a full compositor's backlog did not fill
    std::thread FThread;
};
