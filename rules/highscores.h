#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zorvik {

struct THighScoreEntry {
    int32_t Score = 0;
    std::string Name; // UTF-8, exactly as the player typed it; may be empty
};

// A high score entered during a session, kept so that the session's end can
// enter it again into the tables as they then stand in the records file,
// where another copy of the game may have put high scores of its own.
struct TNewHighScore {
    int32_t GameType = 0;
    int32_t Score = 0;
    std::string Name;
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

    // Puts `score` into the table of `gameType` with `name` (empty until the
    // player names it), below every entry whose score is equal or greater,
    // and drops the old rank 5. Returns the new entry's rank 1 … 5, or 0
    // when the score does not beat rank 5 (strictly) or the game type has no
    // table; then nothing changes.
    int32_t Insert(int32_t gameType, int32_t score, std::string name = {});

    std::array<THighScoreTable, 2> FTables;
};

} // namespace zorvik
