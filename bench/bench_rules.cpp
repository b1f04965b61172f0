// Benchmarks of the rules alone. Each action is timed by hand so that the
// work of putting the position back (an undo or a copy) is left out.
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>

#include "rules/zorvikgame.h"

using zorvik::TDirection;
using zorvik::TTurnOutcome;
using zorvik::TZorvikGame;
using Clock = std::chrono::steady_clock;

namespace {

// A game of the normal type in stage 5 (48 robot placements, the ally on),
// a few steps in, where the player still has a safe step.
TZorvikGame MidGameOfStage5(zorvik::TRandomSource& dice)
{
    // Tries again with a fresh game until one passes the test at the end. The dice carry on from
    // one try to the next, and nothing limits the number of tries.
    for (;;) {
        TZorvikGame game(dice, 2, 1);
        for (int i = 0; i < 4; ++i) game.Arrange().NextStage();
        int steps = 0;
        // Directions cycle from 1 to 8, so try 7 gives 8 and try 8 gives 1 again. Refused steps
        // don't count towards the six, and the cap of 64 tries ends the loop when the player is
        // stuck.
        for (int tries = 0; tries < 64 && steps < 6; ++tries) {
            if (game.Step(TDirection(1 + tries % 8)) != TTurnOutcome::Refused) ++steps;
        }
        if (game.Stage() == 5 && game.CanMove(game.PlayerNum()) > 0 && game.Robots() > 20) return game;
    }
}

// Takes the first direction in reading order that passes both tests. CanGo comes first, so a
// neighbour's number is asked for only where there is one; drNone means no direction passed.
TDirection SafeDirection(const TZorvikGame& game)
{
    for (TDirection d : zorvik::ReadingOrder)
        if (zorvik::CanGo(game.PlayerNum(), d) && game.Touch(zorvik::NeighbourNum(game.PlayerNum(), d)) == 0) return d;
    return zorvik::drNone;
}

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

void BM_Step(benchmark::State& state)
{
    zorvik::TClockRandom dice(5);
    TZorvikGame game = MidGameOfStage5(dice);
    const TDirection d = SafeDirection(game);
    for (auto _ : state) {
        const auto start = Clock::now();
        TTurnOutcome outcome = game.Step(d);
        // The clock is read again as this argument, before the undo below, which returns the game
        // to the same position for the next round.
        state.SetIterationTime(Seconds(start, Clock::now()));
        benchmark::DoNotOptimize(outcome);
        game.Undo();
    }
}

void BM_Undo(benchmark::State& state)
{
    zorvik::TClockRandom dice(6);
    TZorvikGame game = MidGameOfStage5(dice);
    const TDirection d = SafeDirection(game);
    for (auto _ : state) {
        game.Step(d);
        const auto start = Clock::now();
        bool undone = game.Undo();
        state.SetIterationTime(Seconds(start, Clock::now()));
        benchmark::DoNotOptimize(undone);
    }
}

void BM_Teleport(benchmark::State& state)
{
    zorvik::TClockRandom dice(7);
    TZorvikGame base = MidGameOfStage5(dice);
    // Set on the base, so every copy starts with 1000 and rounds don't use up each other's stock.
    base.Arrange().SetTeleports(1000);
    std::optional<TZorvikGame> game;
    for (auto _ : state) {
        game.emplace(base);
        const auto start = Clock::now();
        TTurnOutcome outcome = game->Teleport();
        state.SetIterationTime(Seconds(start, Clock::now()));
        benchmark::DoNotOptimize(outcome);
    }
}

void BM_NewStage(benchmark::State& state)
{
    zorvik::TClockRandom dice(8);
    TZorvikGame base = MidGameOfStage5(dice);
    std::optional<TZorvikGame> game;
    for (auto _ : state) {
        // A fresh copy each round keeps the stage from climbing as the rounds go on.
        game.emplace(base);
        const auto start = Clock::now();
        game->Arrange().NextStage();
        state.SetIterationTime(Seconds(start, Clock::now()));
        benchmark::DoNotOptimize(game->Robots());
    }
}

} // namespace

// Manual time makes the library report the SetIterationTime values instead of the whole loop body.
BENCHMARK(BM_Step)->UseManualTime();
BENCHMARK(BM_Undo)->UseManualTime();
BENCHMARK(BM_Teleport)->UseManualTime();
BENCHMARK(BM_NewStage)->UseManualTime();
