#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zorvik {

struct THighScoreEntry {
    int32_t Score = 0;
    std::string Name;  // UTF-8, exactly as the player typed it; may be empty
};

// Five entries, rank 1 (index 0) the best.
using THighScoreTable = std::array<THighScoreEntry, 5>;

// The two high-score tables, one per game type. There is no table for any
// other game type.
class THighScores {
public:
    // Fresh tables: five times 10000 for game type 1, 20000 for game type 2,
    // all without a name.
    THighScores();

    // The table of game type 1 or 2; nullptr for any other game type.
    THighScoreTable* TableFor(int32_t gameType);
    const THighScoreTable* TableFor(int32_t gameType) const;

    // Puts `score` into the table of `gameType` with an empty name, below
    // every entry whose score is equal or greater, and drops the old rank 5.
    // Returns the new entry's rank 1 … 5, or 0 when the score does not beat
    // rank 5 (strictly) or the game type has no table; then nothing changes.
    int32_t Insert(int32_t gameType, int32_t score);

    std::array<THighScoreTable, 2> Tables;
};

} // namespace zorvik
