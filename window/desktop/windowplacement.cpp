/*
 * Keeps a stored corner while the screens together cover the title bar, else clamps it into the
 * primary area; PlaceWindowOnScreens takes those areas from Qt, so it needs the application
 * object.
 */
#include "window/desktop/windowplacement.h"

#include <QGuiApplication>
#include <QRegion>
#include <QScreen>

#include <algorithm>

namespace zorvik {

bool PlatformKnowsWindowPositions()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QPoint PlaceWindow(QPoint stored, QSize frame, int titleHeight, const QList<QRect>& screens, qsizetype primary)
{
    if (primary < 0 || primary >= screens.size()) return stored;
    // Side by side screens may share the title bar between them.
    QRegion uncovered(QRect(stored, QSize(frame.width(), titleHeight)));
    for (const QRect& screen : screens) uncovered -= screen;
    if (uncovered.isEmpty()) return stored;
    const QRect area = screens[primary];
    // QRect::right() is the last column inside, hence the + 1: in columns 0 to 1919 a frame 563
    // wide stored at 1800 moves to 1357. The outer max lets left and top win for an oversized
    // frame.
    return {std::max(area.left(), std::min(stored.x(), area.right() + 1 - frame.width())),
        std::max(area.top(), std::min(stored.y(), area.bottom() + 1 - frame.height()))};
}

QPoint PlaceWindowOnScreens(QPoint stored, QSize frame, int titleHeight)
{
    QList<QRect> areas;
    qsizetype primary = -1;
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen == QGuiApplication::primaryScreen()) primary = areas.size();
        areas.append(screen->availableGeometry());
    }
    return PlaceWindow(stored, frame, titleHeight, areas, primary);
}

} // namespace zorvik
