#pragma once

#include <QHash>
#include <QImage>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>

// The real game as a desktop runs it, seen through the game probe
// (tests/support/gameprobe.cpp), which Qt loads into it.

// A label, button or text field of the main window as the probe saw it.
struct TProbedControl {
    QRect Place; // within the window, in window pixels
    QString Face;
    int PixelSize = 0;
    QString Text;
};

struct TProbedWindow {
    QImage Shot; // the window as it draws itself, in device pixels
    qreal Scale = 0;
    QString ApplicationFont;
    QString WindowColour;
    QString WindowTextColour;
    QString ColourScheme;                    // light, dark, or unknown where Qt does not tell
    QString Platform;                        // the platform Qt runs the game on: xcb, wayland, offscreen …
    QHash<QString, TProbedControl> Controls; // by name
    QString Failure;                         // what went wrong, with the game's output; empty when all went well
};

// Runs a copy of the real game in a folder of its own on Qt's offscreen
// platform, on a desktop that `desktop` describes: a platform theme, a
// scale, another platform. Every other setting through which a desktop
// changes how Qt programs look is kept from the game, and so is every
// variable that `desktop` gives empty. Waits until the probe has taken its
// picture, then closes the game with SIGTERM, which has to end it cleanly.
// `arguments` go on the game's command line.
TProbedWindow RunProbedGame(const QProcessEnvironment& desktop, const QStringList& arguments = {});
