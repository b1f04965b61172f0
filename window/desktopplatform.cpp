#include "window/desktopplatform.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <cstdlib>
#include <cstring>

namespace zorvik {

namespace {

bool Given(const char* value)
{
    return value && *value;
}

} // namespace

bool ShouldPreferXWayland(const char* chosenPlatform, int argc, char* argv[], const char* sessionType,
    const char* desktops, const char* display)
{
    if (Given(chosenPlatform) || !Given(display)) return false;
    // Qt takes "-platform NAME" with one dash or two.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) return false;
    }
    if (!sessionType || std::strcmp(sessionType, "wayland") != 0 || !desktops) return false;
    // A colon-separated list, as "ubuntu:GNOME" or "GNOME-Classic:GNOME".
    for (const QByteArray& desktop : QByteArray(desktops).split(':')) {
        if (desktop.compare("GNOME", Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

void PreferXWaylandOnGnome(int argc, char* argv[])
{
    if (ShouldPreferXWayland(std::getenv("QT_QPA_PLATFORM"), argc, argv, std::getenv("XDG_SESSION_TYPE"),
            std::getenv("XDG_CURRENT_DESKTOP"), std::getenv("DISPLAY")))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");
}

} // namespace zorvik
