#pragma once

#include <cstdint>

struct wl_interface;

namespace zorvik {

// The xdg-output protocol (zxdg_output_manager_v1 and zxdg_output_v1,
// version 2), written out as wayland-scanner would write it from the
// protocol's XML: what tells each monitor's logical size, which wl_output
// does not. Interfaces serve a client and a compositor alike.
extern const wl_interface XdgOutputManagerInterface;
extern const wl_interface XdgOutputInterface;

// Requests, by their number in the protocol. Both interfaces have destroy
// first.
constexpr uint32_t XdgDestroy = 0;
constexpr uint32_t XdgGetOutput = 1; // of the manager: new_id zxdg_output_v1, object wl_output

// zxdg_output_v1's events, by their number.
constexpr uint32_t XdgLogicalPosition = 0;
constexpr uint32_t XdgLogicalSize = 1;
constexpr uint32_t XdgDone = 2;
constexpr uint32_t XdgName = 3;
constexpr uint32_t XdgDescription = 4;

} // namespace zorvik
