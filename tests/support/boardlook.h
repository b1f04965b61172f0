#pragma once

#include <QImage>
#include <QRect>
#include <QString>

// What a screenshot shows of the game's board: how thick its outline is on
// each side, how many colours it holds and whether every robot looks the
// same. A crisp board has a black outline of one thickness all round, the
// few colours of its pictures, and one picture of a robot.

namespace boardlook {

struct TBoardSide {
    int MinBlack = 0; // the thinnest and thickest run of pure black along the side,
    int MaxBlack = 0; // counted from the board's outer edge inward
    int Grey = 0;     // the commonest run after it of neither black nor white (a blur)
};

struct TBoardLook {
    TBoardSide Left, Top, Right, Bottom;
    int Colours = 0;        // distinct colours within the board
    int Robots = 0;         // robots found (by their magenta heads)
    int DistinctRobots = 0; // distinct pictures among them

    QString Summary() const;
};

// Looks at the board whose outer square is `board` (device pixels of `shot`).
TBoardLook LookAtBoard(const QImage& shot, const QRect& board);

// How many distinct colours `shot` holds within `area`.
int DistinctColours(const QImage& shot, const QRect& area);

// The board's outer square in a shot of the main window, found near its
// corner `near` (the top-left of the window's own surface) and with the side
// `side`: the board lies in that corner, right under the title bar,
// its black outline right beside what lies at the window's edge (a frame
// or a shadow, not black).
QRect FindBoard(const QImage& shot, QPoint near, int side);

} // namespace boardlook
