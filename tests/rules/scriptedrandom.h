#pragma once

#include <deque>
#include <random>
#include <vector>

#include "rules/random.h"

// A random source whose next draws a test can script. Once the script runs
// out it falls back to a seeded generator, so a test only scripts what it
// cares about. Every draw's bound is recorded.
class TScriptedRandom final : public zorvik::TRandomSource {
public:
    explicit TScriptedRandom(uint64_t seed = 1)
        : FFallback(seed)
    {
    }

    void Script(std::initializer_list<int32_t> values) { FQueue.insert(FQueue.end(), values); }
    // Scripts the draw that lands on cell n (draws are 0-based cells).
    void ScriptCell(int32_t n) { FQueue.push_back(n - 1); }
    void Clear()
    {
        FQueue.clear();
        FBounds.clear();
    }
    size_t Pending() const { return FQueue.size(); }

    int32_t Draw(int32_t n) override
    {
        FBounds.push_back(n);
        if (!FQueue.empty()) {
            const int32_t v = FQueue.front();
            FQueue.pop_front();
            return v;
        }
        return std::uniform_int_distribution<int32_t>(0, n - 1)(FFallback);
    }

    std::vector<int32_t> FBounds; // one entry per draw, the bound it asked for

private:
    std::deque<int32_t> FQueue;
    std::mt19937 FFallback;
};
