#pragma once

#include <array>
#include <cstdint>

// The arithmetic of the square board: cell numbers with their columns and
// rows, the edge test and the neighbour of each direction, and the direction
// from one cell toward another. Nothing here changes anything.
namespace zorvik {

inline constexpr int32_t BoardSize = 49; // cells per board side
inline constexpr int32_t CellCount = BoardSize * BoardSize;

// Directions, clockwise from the upper left.
enum TDirection : int32_t {
    drNone = 0,
    drUpLeft = 1,
    drUp = 2,
    drUpRight = 3,
    drRight = 4,
    drDownRight = 5,
    drDown = 6,
    drDownLeft = 7,
    drLeft = 8,
};

// The eight directions in reading order (upper left … lower right): the
// order in which every rule that looks around a cell visits its neighbours.
inline constexpr std::array<TDirection, 8> ReadingOrder = {
    drUpLeft, drUp, drUpRight, drLeft, drRight, drDownLeft, drDown, drDownRight};

// How far one step in a direction moves, in columns and rows (rows grow
// downward).
struct TOffset {
    int32_t Column;
    int32_t Row;
};

// The one table every rule below is read from, indexed by direction code;
// drNone stays where it is.
inline constexpr std::array<TOffset, 9> Offsets = {{
    {0, 0},   // drNone
    {-1, -1}, // drUpLeft
    {0, -1},  // drUp
    {+1, -1}, // drUpRight
    {+1, 0},  // drRight
    {+1, +1}, // drDownRight
    {0, +1},  // drDown
    {-1, +1}, // drDownLeft
    {-1, 0},  // drLeft
}};

// Cell numbers run 1 … 2401 row by row from the top-left cell; columns and
// rows count from 0.
constexpr int32_t Column(int32_t n)
{
    return (n - 1) % BoardSize;
}
constexpr int32_t Row(int32_t n)
{
    return (n - 1) / BoardSize;
}

// The edge test: whether cell n has a neighbour on the board in direction d
// (drNone: false). A diagonal needs both of its straight tests.
constexpr bool CanGo(int32_t n, TDirection d)
{
    if (d < drUpLeft || d > drLeft) return false;
    const TOffset step = Offsets[d];
    return (step.Row >= 0 || n >= BoardSize + 1) && (step.Row <= 0 || n <= CellCount - BoardSize)
        && (step.Column >= 0 || n % BoardSize != 1) && (step.Column <= 0 || n % BoardSize != 0);
}

// The number of cell n's neighbour in direction d (drNone: n itself). It
// tests no edge: across an edge it names a wrong cell or one off the board.
constexpr int32_t NeighbourNum(int32_t n, TDirection d)
{
    if (d < drNone || d > drLeft) return n;
    return n + Offsets[d].Row * BoardSize + Offsets[d].Column;
}

namespace detail {

constexpr int32_t Sign(int32_t v)
{
    return (v > 0) - (v < 0);
}

// The direction of each pair of column and row signs, indexed by
// sign + 1: the offsets table read backwards.
inline constexpr auto DirectionOfSigns = [] {
    std::array<std::array<TDirection, 3>, 3> table{};
    for (int32_t d = drNone; d <= drLeft; ++d) table[Offsets[d].Column + 1][Offsets[d].Row + 1] = TDirection(d);
    return table;
}();

} // namespace detail

// The direction from cell `from` toward cell `to`, taken from columns and
// rows, never from the difference of the numbers (drNone for the same cell).
constexpr TDirection WhereToGO(int32_t from, int32_t to)
{
    return detail::DirectionOfSigns[detail::Sign(Column(to) - Column(from)) + 1][detail::Sign(Row(to) - Row(from)) + 1];
}

} // namespace zorvik
