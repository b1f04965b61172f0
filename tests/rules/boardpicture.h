#pragma once

#include <QString>
#include <QStringList>

#include "rules/zorvikgame.h"

// Positions in tests are small text pictures laid onto the board with their
// top-left character on a given cell:
//   .  empty        R  robot        #  junk heap
//   A  ally robot   Y  the player
// Every cell outside the picture is empty unless the test sets it.
namespace picture {

// Clears the whole board and lays `rows` onto it at (column, row) of `origin`.
void Lay(zorvik::TZorvikGame& game, int32_t origin, const QStringList& rows);

// Reads back the board in the same window, in the same characters.
QStringList Read(const zorvik::TZorvikGame& game, int32_t origin, int32_t width, int32_t height);

// Cell number of (column, row), both from 0.
inline int32_t Cell(int32_t column, int32_t row)
{
    return row * zorvik::BoardSize + column + 1;
}

// The whole current board as 49 rows, for comparing two positions.
QStringList Whole(const zorvik::TZorvikGame& game);

} // namespace picture
