#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace zorvik {

// Whether the window system tells where a top-level window is and lets the
// program put it there. Qt's native Wayland platform does neither: the
// compositor alone places windows, and the position read back is made up.
bool PlatformKnowsWindowPositions();

// Where the window opens, given the outer top-left corner stored at the last
// close. The stored corner is kept whenever the whole title bar (the top
// `titleHeight` pixels of the `frame`) lies on the screens, so the window can
// be grabbed and moved. Otherwise (a monitor unplugged since, a hand-edited
// file) the window is moved as little as it takes to lie wholly within the
// primary screen, or at its top-left corner when it is larger than that.
// `screens` are the screens' available areas (without panels and docks);
// with no screens known the stored corner is kept.
QPoint PlaceWindow(QPoint stored, QSize frame, int titleHeight, const QList<QRect>& screens, qsizetype primary);

// The same for the screens of this session.
QPoint PlaceWindowOnScreens(QPoint stored, QSize frame, int titleHeight);

} // namespace zorvik
