#pragma once

#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

// What GNOME Shell says about its windows, and input given through it, by
// the helper of the session a test runs in (undergnome.sh sets
// ZORVIK_SHELLCTL to shellctl.js).
namespace gnometesting {

// A deadline for a stuck session, not a speed target: on a busy machine
// each question to the shell, a screenshot above all, can take seconds.
inline constexpr int ShellDeadline = 120000;

// The client area of the game's main window, whatever frame it gets.
inline constexpr QSize GameClientSize(557, 444);

// The helper's output for these arguments; empty (and a warning) when it
// failed.
QByteArray Shell(const QStringList& arguments);

// The shell's view of the window of that title; empty when there is none.
QJsonObject ShellWindow(const QString& title);

// Waits until the shell shows a window of that title on the screen, placed;
// an empty object when it never does.
QJsonObject AwaitShellWindow(const QString& title);

// A window's frame on the screen, title bar included.
QRect Frame(const QJsonObject& window);

// A point of the game's client area on the screen: the frame's sides are
// equal, and what is left above the client area is the title bar.
QPoint OnScreen(const QJsonObject& mainWindow, QPoint inClient);

// A click of the shell's virtual pointer at that point of the screen (in
// the stage's logical pixels; between them on a scaled screen).
void Click(QPointF at);

// The scale the shell shows its monitor at (1.25 for 125 %).
qreal ShellScale();

// A screenshot of the whole screen, in device pixels; null when the shell
// took none.
QImage ShellShot();

// The whole screen, as the shell's stage.
QRect ShellScreen();

// Where a dialog stands over the game, for a failure's message.
QString DescribeOver(const QRect& dialog, const QRect& main);

} // namespace gnometesting
