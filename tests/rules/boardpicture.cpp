/*
 * Translates between text pictures and board cells for the rule tests. Lay() writes a picture
 * through the game's Arrange() interface and Read() turns cells back into characters, both working
 * from the column and row of an origin cell.
 */
#include "boardpicture.h"

using zorvik::TZorvikGame;

namespace picture {

namespace {

// An unknown character counts as empty, so a mistyped picture gives a free cell and no error.
uint8_t StateOf(QChar c)
{
    switch (c.toLatin1()) {
    case 'R': return zorvik::stRobot;
    case '#': return zorvik::stJunkHeap;
    case 'A': return zorvik::stProbot;
    case 'Y': return zorvik::stYou;
    default: return zorvik::stEmpty;
    }
}

QChar CharOf(uint8_t state)
{
    switch (state) {
    case zorvik::stEmpty: return '.';
    case zorvik::stRobot: return 'R';
    case zorvik::stJunkHeap: return '#';
    case zorvik::stProbot: return 'A';
    case zorvik::stYou: return 'Y';
    default: return '?';
    }
}

} // namespace

void Lay(TZorvikGame& game, int32_t origin, const QStringList& rows)
{
    game.Arrange().InitBoard();
    // Nothing is clipped: column 49 of row 1 is cell 99, which is column 0 of row 2, so a picture
    // must fit on the board.
    const int32_t c0 = zorvik::Column(origin);
    const int32_t r0 = zorvik::Row(origin);
    for (int32_t r = 0; r < rows.size(); ++r) {
        for (int32_t c = 0; c < rows[r].size(); ++c) {
            const uint8_t state = StateOf(rows[r][c]);
            if (state != zorvik::stEmpty) game.Arrange().SetCell(Cell(c0 + c, r0 + r), state);
        }
    }
}

QStringList Read(const TZorvikGame& game, int32_t origin, int32_t width, int32_t height)
{
    QStringList rows;
    const int32_t c0 = zorvik::Column(origin);
    const int32_t r0 = zorvik::Row(origin);
    for (int32_t r = 0; r < height; ++r) {
        QString row;
        for (int32_t c = 0; c < width; ++c) row += CharOf(game.Cell(Cell(c0 + c, r0 + r)));
        rows << row;
    }
    return rows;
}

QStringList Whole(const TZorvikGame& game)
{
    return Read(game, 1, zorvik::BoardSize, zorvik::BoardSize);
}

} // namespace picture
