#pragma once

#include <deque>
#include <random>
#include <vector>

#include "random.h"

// A random source whose next draws a test can script. Once the script runs
// out it falls back to a seeded generator, so a test only scripts what it
// cares about. Every draw's bound is recorded.
class TScriptedRandom final : public zorvik::TRandomSource {
public:
    explicit TScriptedRandom(uint64_t seed = 1) : Fallback(seed) {}

    void Script(std::initializer_list<int32_t> values) { Queue.insert(Queue.end(), values); }
    // Scripts the draw that lands on cell n (draws are 0-based cells).
    void ScriptCell(int32_t n) { Queue.push_back(n - 1); }
    void Clear() { Queue.clear(); Bounds.clear(); }
    size_t Pending() const { return Queue.size(); }

    int32_t Draw(int32_t n) override
    {
        Bounds.push_back(n);
        if (!Queue.empty()) {
            const int32_t v = Queue.front();
            Queue.pop_front();
            return v;
        }
        return std::uniform_int_distribution<int32_t>(0, n - 1)(Fallback);
    }

    std::vector<int32_t> Bounds;  // one entry per draw, the bound it asked for

private:
    std::deque<int32_t> Queue;
    std::mt19937 Fallback;
};
