#pragma once

#include <array>
#include <cstdint>

#include "rules/boardgeometry.h"
#include "rules/boardhistory.h"
#include "rules/random.h"

namespace zorvik {

// How a robots' turn ended, for the window to tell the player.
enum class TTurnOutcome {
    Refused,  // the action was not allowed; nothing changed, nothing to show
    PlayOn,   // the player has a safe step
    Stuck,    // no safe step, but teleports are left: "teleport, please"
    GameOver, // no safe step and no teleport left: game over, then the records
};

// The window listens to the rules through this. Each call comes at the
// moment the game would redraw the board or rewrite a counter; the rules
// never wait for a person.
class TGameObserver {
public:
    virtual ~TGameObserver() = default;
    // The board has a new look (set-up, turn, undo): redraw it in full.
    virtual void BoardChanged() { }
    // A counter (stage, teleports, score, robots) or the undo gate changed.
    virtual void CountersChanged() { }
};

// The rules of Zorvik: the board with 31 steps of history per cell, the four
// counters, the stage bookkeeping, the player's actions and the robots' turn.
// Plain C++, no widgets; one instance is one game session.
class TZorvikGame {
public:
    static constexpr int32_t CellSize = 9; // pixels per cell side
    static constexpr int32_t MaxUndo = 30;

    // Sets up the first game at once, with the game type and ally setting
    // read from the settings. `rng` must outlive the game.
    TZorvikGame(TRandomSource& rng, int32_t gameType, int32_t pRobot);

    void SetObserver(TGameObserver* observer) { FObserver = observer; }

    // ---- Settings ---------------------------------------------------------
    int32_t GameType() const { return FGameType; }
    // Takes effect through the next new game; any value is kept as it is.
    void SetGameType(int32_t gameType) { FGameType = gameType; }
    int32_t PRobot() const { return FPRobot; }

    // ---- Lifecycle --------------------------------------------------------
    // A new game: stage 1, 16 robot placements, teleports 20 in game type 2
    // and 30 otherwise, score 0, undo gate closed.
    void NewGame();

    // ---- Player actions (each returns how the robots' turn ended) ----------
    // One step in direction `d` (1 … 8); refused off the board or when the
    // target is not empty or has a robot beside it.
    TTurnOutcome Step(TDirection d);
    // Teleport to a drawn cell, whatever it holds; refused without teleports.
    TTurnOutcome Teleport();
    // Takes back the last step; returns false (and changes nothing) while
    // the undo gate is closed. Costs 5 points; no robots' turn follows.
    bool Undo();

    // ---- Safety -------------------------------------------------------------
    // 1 when cell n is not empty; otherwise the number of robots beside it.
    int32_t Touch(int32_t n) const;
    // The number of safe steps from cell n.
    int32_t CanMove(int32_t n) const;

    // ---- State --------------------------------------------------------------
    // Current state of cell n (entry 0).
    uint8_t Cell(int32_t n) const { return FHistory.Entry(n, 0); }
    // Entry k (0 … 31) of cell n's history: its state k actions ago.
    uint8_t Entry(int32_t n, int32_t k) const { return FHistory.Entry(n, k); }
    int32_t PlayerNum() const { return FPlayerNum; }
    int32_t PRobotNum() const { return FPRobotNum; }
    int32_t StageRobots() const { return FStageRobots; }
    int32_t ScoreBase() const { return FScoreBase; }
    int32_t StartRobots() const { return FStartRobots; }
    int32_t UndoCount() const { return FUndoCount; }
    // The undo button's enabled state: open exactly while UndoCount > 0.
    bool UndoGate() const { return FUndoCount > 0; }

    // The four counters of the panel, as integers.
    int32_t Stage() const { return FStage; }
    int32_t Teleports() const { return FTeleports; }
    int32_t Score() const { return FScore; }
    int32_t Robots() const { return FRobots; }

    // ---- Arranging a position by hand (tests, benchmarks) -------------------
    class TArranger;
    TArranger Arrange();

private:
    using TPlane = TBoardHistory::TPlane;

    // ---- Parts of the lifecycle and of the actions --------------------------
    // Every cell, all 32 history entries, becomes stEmpty.
    void InitBoard();
    // Places the ally (when PRobot > 0), `robots` robots and the player, each
    // on a drawn cell and over whatever that cell held, in that order.
    void SetBoard(int32_t robots);
    // Robot counter := number of cells whose entry 0 is stRobot.
    void CountRobot();
    // Score counter := (StartRobots − robot counter) × 100 + ScoreBase.
    void DispScore();
    // The next stage: counters carried, eight more robots, a fresh board.
    void NextStage();
    // Pushes every cell's history one entry deeper; entry 0 stays.
    void RotateLog() { FHistory.Push(); }
    // Finishes a step once PlayerNum names the target cell.
    void OnMovingSet();
    // The robots' turn, including a cleared stage and the stuck test.
    TTurnOutcome ComputeBoard();

    // A fresh board for the current number of robot placements, drawn and
    // counted: the set-up that starts every game and every stage.
    void SetUpStage();
    void NotifyBoard()
    {
        if (FObserver) FObserver->BoardChanged();
    }
    void NotifyCounters()
    {
        if (FObserver) FObserver->CountersChanged();
    }

    TRandomSource& FRng;
    TGameObserver* FObserver = nullptr;

    TBoardHistory FHistory;
    std::array<int32_t, CellCount + 1> FTally{};

    int32_t FPlayerNum = 0;
    int32_t FStageRobots = 16;
    int32_t FScoreBase = 0;
    int32_t FStartRobots = 0;
    int32_t FUndoCount = 0;
    int32_t FPRobot = 1;
    int32_t FPRobotNum = 0;
    int32_t FGameType = 2;

    int32_t FStage = 1;
    int32_t FTeleports = 30;
    int32_t FScore = 0;
    int32_t FRobots = 0;
};

// Arranging a position by hand, for tests and benchmarks: cells, counters
// and a stage start written directly, and the parts of a turn driven one by
// one. The game itself never needs any of this.
class TZorvikGame::TArranger {
public:
    explicit TArranger(TZorvikGame& game)
        : FGame(game)
    {
    }

    // Every cell, all 32 history entries, becomes stEmpty.
    void InitBoard() { FGame.InitBoard(); }
    // Writes entry 0 of cell n. Writing stYou also moves PlayerNum there and
    // writing stProbot moves PRobotNum there; the old cells are not cleared.
    void SetCell(int32_t n, uint8_t state);
    void SetPRobotNum(int32_t n) { FGame.FPRobotNum = n; }
    void SetStage(int32_t stage) { FGame.FStage = stage; }
    void SetTeleports(int32_t teleports) { FGame.FTeleports = teleports; }
    // Makes the arranged board the start of a stage: robots counted,
    // StartRobots := that count, ScoreBase and the score := `scoreBase`,
    // history cleared below entry 0, undo gate closed.
    void BeginStageHere(int32_t scoreBase = 0);

    // The parts of a turn, one at a time.
    void RotateLog() { FGame.RotateLog(); }
    TTurnOutcome ComputeBoard() { return FGame.ComputeBoard(); }
    void NextStage() { FGame.NextStage(); }

private:
    TZorvikGame& FGame;
};

inline TZorvikGame::TArranger TZorvikGame::Arrange()
{
    return TArranger(*this);
}

} // namespace zorvik
