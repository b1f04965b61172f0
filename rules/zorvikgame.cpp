#include "rules/zorvikgame.h"

#include <algorithm>
#include <cstring>

namespace zorvik {

namespace {

// Sums and products of the score wrap around like the 32-bit integers they
// are, instead of overflowing into undefined behaviour on absurdly long games.
int32_t WrapAdd(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t WrapMul(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

} // namespace

TZorvikGame::TZorvikGame(TRandomSource& rng, int32_t gameType, int32_t pRobot)
    : FRng(rng)
    , FPRobot(pRobot)
    , FGameType(gameType)
{
    NewGame();
}

// ---- Lifecycle -------------------------------------------------------------

void TZorvikGame::NewGame()
{
    FStageRobots = 16;
    FStage = 1;
    FScore = 0;
    FTeleports = FGameType == 2 ? 20 : 30;
    SetUpStage();
    FScoreBase = 0;
    FStartRobots = FRobots;
    FUndoCount = 0;
    NotifyCounters();
}

void TZorvikGame::InitBoard()
{
    FHistory.Clear();
}

void TZorvikGame::SetBoard(int32_t robots)
{
    // Every placement overwrites its cell: robots may land on each other or
    // on the ally, and the player, placed last, on anything.
    TPlane& board = FHistory.Current();
    if (FPRobot > 0) {
        FPRobotNum = FRng.Draw(CellCount) + 1;
        board[FPRobotNum] = stProbot;
    }
    for (int32_t i = 0; i < robots; ++i) board[FRng.Draw(CellCount) + 1] = stRobot;
    FPlayerNum = FRng.Draw(CellCount) + 1;
    board[FPlayerNum] = stYou;
}

void TZorvikGame::SetUpStage()
{
    InitBoard();
    SetBoard(FStageRobots);
    NotifyBoard();
    CountRobot();
}

void TZorvikGame::CountRobot()
{
    const TPlane& board = FHistory.Current();
    FRobots = static_cast<int32_t>(std::count(board.begin() + 1, board.end(), uint8_t(stRobot)));
}

void TZorvikGame::DispScore()
{
    FScore = WrapAdd(WrapMul(FStartRobots - FRobots, 100), FScoreBase);
}

void TZorvikGame::NextStage()
{
    ++FStage;
    if (FGameType == 1 && FStage > 5 && FStage % 3 == 0) FTeleports += 5;
    FStageRobots += 8;
    SetUpStage();
    // The finished stage's full score, undo penalties included.
    FScoreBase = WrapAdd(FScoreBase, WrapMul(100, FStartRobots));
    FStartRobots = FRobots;
    FUndoCount = 0;
}

// ---- Player actions --------------------------------------------------------

TTurnOutcome TZorvikGame::Step(TDirection d)
{
    if (d < drUpLeft || d > drLeft || !CanGo(FPlayerNum, d)) return TTurnOutcome::Refused;
    const int32_t target = NeighbourNum(FPlayerNum, d);
    if (Touch(target) != 0) return TTurnOutcome::Refused;

    RotateLog();
    FHistory.Current()[FPlayerNum] = stEmpty;
    FPlayerNum = target;
    OnMovingSet();
    return ComputeBoard();
}

void TZorvikGame::OnMovingSet()
{
    FHistory.Current()[FPlayerNum] = stYou;
    // The counters are shown once the robots' turn that follows is over.
    FUndoCount = std::min(FUndoCount + 1, MaxUndo);
}

TTurnOutcome TZorvikGame::Teleport()
{
    if (FTeleports <= 0) return TTurnOutcome::Refused;

    RotateLog();
    FHistory.Current()[FPlayerNum] = stEmpty;
    // The landing cell is not checked: whatever stood there gives way.
    FPlayerNum = FRng.Draw(CellCount) + 1;
    FHistory.Current()[FPlayerNum] = stYou;
    --FTeleports;
    const TTurnOutcome outcome = ComputeBoard();
    FUndoCount = 0;
    NotifyCounters();
    return outcome;
}

bool TZorvikGame::Undo()
{
    if (!UndoGate()) return false;

    // Entry k takes entry k + 1; the oldest state stays, in entries 30 and 31.
    FHistory.Pop();

    const TPlane& board = FHistory.Current();
    if (const void* you = std::memchr(board.data() + 1, stYou, CellCount))
        FPlayerNum = static_cast<int32_t>(static_cast<const uint8_t*>(you) - board.data());
    if (const void* ally = std::memchr(board.data() + 1, stProbot, CellCount))
        FPRobotNum = static_cast<int32_t>(static_cast<const uint8_t*>(ally) - board.data());

    FScoreBase = WrapAdd(FScoreBase, -5);
    CountRobot();
    NotifyBoard();
    DispScore();
    --FUndoCount;
    NotifyCounters();
    return true;
}

TTurnOutcome TZorvikGame::ComputeBoard()
{
    const TPlane& before = FHistory.Plane(1);
    TPlane& board = FHistory.Current();

    FTally.fill(0);

    // In game type 2 the robots chase the cell the player has just left.
    int32_t target = FPlayerNum;
    if (FGameType == 2) {
        if (const void* you = memrchr(before.data() + 1, stYou, CellCount))
            target = static_cast<int32_t>(static_cast<const uint8_t*>(you) - before.data());
    }

    // All robots step at once: arrivals are counted on the tally, the board
    // itself stays as it was until the write-back.
    const uint8_t* const first = board.data() + 1;
    const uint8_t* const end = board.data() + CellCount + 1;
    for (const uint8_t* p = first; (p = static_cast<const uint8_t*>(std::memchr(p, stRobot, end - p))); ++p) {
        const auto n = static_cast<int32_t>(p - board.data());
        ++FTally[NeighbourNum(n, WhereToGO(n, target))];
    }
    for (int32_t n = 1; n <= CellCount; ++n) {
        if (FTally[n] >= 2 || board[n] == stJunkHeap) FTally[n] = stJunkHeap;
    }

    if (FPRobot > 0 && FPRobotNum >= 1 && FPRobotNum <= CellCount) {
        const int32_t toward = WhereToGO(FPRobotNum, FPlayerNum);
        const int32_t wobble = FRng.Draw(3);
        const auto d = static_cast<TDirection>((toward + wobble + 6) % 8 + 1);
        if (CanGo(FPRobotNum, d)) FPRobotNum = NeighbourNum(FPRobotNum, d);
        FTally[FPRobotNum] = stProbot;
    }
    FTally[FPlayerNum] = stYou;

    for (int32_t n = 1; n <= CellCount; ++n) board[n] = static_cast<uint8_t>(FTally[n]);

    CountRobot();
    if (FRobots == 0) NextStage();
    NotifyBoard();
    DispScore();
    NotifyCounters();

    if (CanMove(FPlayerNum) != 0) return TTurnOutcome::PlayOn;
    return FTeleports <= 0 ? TTurnOutcome::GameOver : TTurnOutcome::Stuck;
}

// ---- Safety ----------------------------------------------------------------

int32_t TZorvikGame::Touch(int32_t n) const
{
    const TPlane& board = FHistory.Current();
    if (board[n] != stEmpty) return 1;
    int32_t robots = 0;
    for (TDirection d : ReadingOrder) {
        if (CanGo(n, d) && board[NeighbourNum(n, d)] == stRobot) ++robots;
    }
    return robots;
}

int32_t TZorvikGame::CanMove(int32_t n) const
{
    int32_t safe = 0;
    for (TDirection d : ReadingOrder) {
        if (CanGo(n, d) && Touch(NeighbourNum(n, d)) == 0) ++safe;
    }
    return safe;
}

// ---- Arranging a position by hand -------------------------------------------

void TZorvikGame::TArranger::SetCell(int32_t n, uint8_t state)
{
    FGame.FHistory.Current()[n] = state;
    if (state == stYou) FGame.FPlayerNum = n;
    if (state == stProbot) FGame.FPRobotNum = n;
}

void TZorvikGame::TArranger::BeginStageHere(int32_t scoreBase)
{
    TZorvikGame& game = FGame;
    game.FHistory.ClearPast();
    game.CountRobot();
    game.FStartRobots = game.FRobots;
    game.FScoreBase = scoreBase;
    game.DispScore();
    game.FUndoCount = 0;
    game.NotifyBoard();
    game.NotifyCounters();
}

} // namespace zorvik
