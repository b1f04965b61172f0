/*
 * Passes the output of one seeded engine through a uniform distribution.
 */
#include "rules/random.h"

#include <chrono>

namespace zorvik {

TClockRandom::TClockRandom()
    : TClockRandom(static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()))
{
}

TClockRandom::TClockRandom(uint64_t seed)
    : FEngine(seed)
{
}

int32_t TClockRandom::Draw(int32_t n)
{
    // Both bounds are inclusive: n = 3 gives 0, 1 or 2.
    std::uniform_int_distribution<int32_t> dist(0, n - 1);
    return dist(FEngine);
}

} // namespace zorvik
