#include "rules/highscores.h"

namespace zorvik {

THighScores::THighScores()
{
    for (auto& e : FTables[0]) e = {10000, {}};
    for (auto& e : FTables[1]) e = {20000, {}};
}

THighScoreTable* THighScores::TableFor(int32_t gameType)
{
    if (gameType == 1) return &FTables[0];
    if (gameType == 2) return &FTables[1];
    return nullptr;
}

const THighScoreTable* THighScores::TableFor(int32_t gameType) const
{
    return const_cast<THighScores*>(this)->TableFor(gameType);
}

int32_t THighScores::Insert(int32_t gameType, int32_t score, std::string name)
{
    THighScoreTable* table = TableFor(gameType);
    if (!table || score <= (*table)[4].Score) return 0;

    // Walk up from rank 5 while the new score beats the rank above; an equal
    // score stops the walk, so the older entry keeps the higher rank.
    int32_t rank = 5;
    while (rank > 1 && score > (*table)[rank - 2].Score) {
        (*table)[rank - 1] = std::move((*table)[rank - 2]);
        --rank;
    }
    (*table)[rank - 1] = {score, std::move(name)};
    return rank;
}

} // namespace zorvik
