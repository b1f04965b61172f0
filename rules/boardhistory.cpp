#include "rules/boardhistory.h"

namespace zorvik {

void TBoardHistory::Clear()
{
    for (TPlane& plane : FPlanes) plane.fill(stEmpty);
    FHead = 0;
}

void TBoardHistory::ClearPast()
{
    for (int32_t k = 1; k < HistoryDepth; ++k) Plane(k).fill(stEmpty);
}

void TBoardHistory::Push()
{
    // The oldest plane is dropped and reused as the new entry 0, which starts
    // as a copy of the current board.
    FHead = (FHead + HistoryDepth - 1) % HistoryDepth;
    Plane(0) = Plane(1);
}

void TBoardHistory::Pop()
{
    // The plane that falls off the top becomes entry 31 again, as a copy of
    // entry 30.
    FHead = (FHead + 1) % HistoryDepth;
    Plane(HistoryDepth - 1) = Plane(HistoryDepth - 2);
}

} // namespace zorvik
