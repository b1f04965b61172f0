#pragma once

#include <array>
#include <cstdint>

#include "rules/boardgeometry.h"

namespace zorvik {

// What a cell holds. One byte each; no other value ever reaches the board.
enum TCellState : uint8_t {
    stEmpty = 0,
    stRobot = 1,
    stJunkHeap = 2,
    stProbot = 8, // the ally robot
    stYou = 9,    // the player
};

inline constexpr int32_t HistoryDepth = 32; // entries 0 … 31 per cell

// The board with its history: entry 0 of every cell is the current board,
// entry k the board as it stood k actions ago. Every action pushes the board
// one entry deeper before changing it; undo pops it again.
class TBoardHistory {
public:
    // One entry of every cell, indexed by cell number; index 0 is unused.
    using TPlane = std::array<uint8_t, CellCount + 1>;

    // Entry k (0 … 31) of every cell; entry 0 is the current board, the only
    // one the rules write.
    TPlane& Plane(int32_t k) { return FPlanes[(FHead + k) % HistoryDepth]; }
    const TPlane& Plane(int32_t k) const { return FPlanes[(FHead + k) % HistoryDepth]; }
    TPlane& Current() { return Plane(0); }
    const TPlane& Current() const { return Plane(0); }
    // Entry k of cell n: its state k actions ago.
    uint8_t Entry(int32_t n, int32_t k) const { return Plane(k)[n]; }

    // Every cell, all entries, becomes stEmpty.
    void Clear();
    // Entries 1 … 31 of every cell become stEmpty; the current board stays.
    void ClearPast();
    // Pushes every cell one entry deeper: entry k takes entry k − 1, the old
    // entry 31 is dropped, and entry 0 stays as it was.
    void Push();
    // Pops every cell one entry: entry k takes entry k + 1, and entry 31
    // keeps its state, so the oldest state now stands in entries 30 and 31.
    void Pop();

private:
    // Entry k lives in FPlanes[(FHead + k) mod 32], so a push or a pop moves
    // one plane, not the whole board.
    std::array<TPlane, HistoryDepth> FPlanes{};
    int32_t FHead = 0;
};

} // namespace zorvik
