#pragma once

#include <cstdint>
#include <random>

namespace zorvik {

// The one source of chance in the game: stage set-ups, the ally's wobble and
// teleports all draw from it, so a test can replace it and script every cell.
class TRandomSource {
public:
    virtual ~TRandomSource() = default;
    // Returns an integer uniformly distributed over 0 … n − 1; n is at least 1.
    virtual int32_t Draw(int32_t n) = 0;
};

// The game's own source: seeded once, from the clock, when it is made.
class TClockRandom final : public TRandomSource {
public:
    TClockRandom();
    explicit TClockRandom(uint64_t seed);
    int32_t Draw(int32_t n) override;

private:
    std::mt19937_64 FEngine;
};

} // namespace zorvik
