#include "window/desktop/xdgoutput.h"

#include <wayland-client-protocol.h>

namespace zorvik {

namespace {

// The types of each message's arguments, as wayland-scanner lays them out:
// no type for a plain argument, the interface of a new or named object.
const wl_interface* Types[] = {nullptr, nullptr, &XdgOutputInterface, &wl_output_interface};

const wl_message ManagerRequests[] = {{"destroy", "", Types}, {"get_xdg_output", "no", Types + 2}};
const wl_message OutputRequests[] = {{"destroy", "", Types}};
const wl_message OutputEvents[] = {{"logical_position", "ii", Types}, {"logical_size", "ii", Types},
    {"done", "", Types}, {"name", "2s", Types}, {"description", "2s", Types}};

} // namespace

const wl_interface XdgOutputManagerInterface = {"zxdg_output_manager_v1", 2, 2, ManagerRequests, 0, nullptr};
const wl_interface XdgOutputInterface = {"zxdg_output_v1", 2, 1, OutputRequests, 5, OutputEvents};

} // namespace zorvik
