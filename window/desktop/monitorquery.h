#pragma once

#include <QByteArray>
#include <QSize>

#include <chrono>
#include <vector>

namespace zorvik {

// A monitor as the compositor describes it: its current mode in device
// pixels (wl_output) and its size in logical pixels (xdg-output); either
// empty where the compositor did not tell.
struct TMonitorSize {
    QSize Mode;
    QSize Logical;
};

// Asks the Wayland compositor whose socket is at `socketPath` for its
// monitors, those it announces while it is being asked included, in the
// order it announces them. Waits `bound` at the most in all, the connect
// included, and never longer: a compositor that does not answer in time,
// refuses the connection, hangs up or fails gives no monitors. Everything
// it makes on the connection is gone again when it returns.
std::vector<TMonitorSize> AskMonitors(const QByteArray& socketPath, std::chrono::milliseconds bound);

// Some monitor shows its pixels at a fractional scale that Wayland gives
// programs exactly, and none at one it cannot (see MonitorScale).
bool SomeMonitorIsFractional(const std::vector<TMonitorSize>& monitors);

} // namespace zorvik
