/*
 * Draws the board into an off-screen 32-bit image and converts between cell numbers and pixels.
 * Sprites must be set before drawing: until then, and after their release, the drawing calls leave
 * the surface as it is. A board repaint starts from a white fill, so a frame drawn over a cell
 * lasts only until the next one.
 */
#include "boardsurface.h"

#include <algorithm>
#include <cstring>

namespace zorvik {

namespace {

constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb Black = 0xFF000000;

// Every picture is kept as 32-bit RGB, the surface's own format, so drawing
// one is a plain copy of its rows.
QImage Opaque(const QImage& picture)
{
    return picture.convertToFormat(QImage::Format_RGB32);
}

} // namespace

// Cells count from 1, left to right and then down; the last + 1 steps past the one-pixel outline.
// Cell BoardSize + 1 is column 0 of row 1, so x is 1 and y is CellSize + 1.
QPoint TBoardSurface::NumToZahyo(int32_t n)
{
    constexpr int32_t size = TZorvikGame::BoardSize;
    constexpr int32_t cell = TZorvikGame::CellSize;
    return {(n - 1) % size * cell + 1, (n - 1) / size * cell + 1};
}

int32_t TBoardSurface::ZahyoToNum(int32_t x, int32_t y)
{
    constexpr int32_t size = TZorvikGame::BoardSize;
    constexpr int32_t cell = TZorvikGame::CellSize;
    // Cell numbers start at 1, which leaves 0 to mean a point right of or below the cells.
    if (x >= size * cell || y >= size * cell)
        return 0;
    return y / cell * size + x / cell + 1;
}

TBoardSurface::TBoardSurface()
    : Surface(Side, Side, QImage::Format_RGB32)
{
    Surface.fill(White);
}

void TBoardSurface::SetSprites(const TSprites& sprites)
{
    Sprites = {Opaque(sprites.RobotBmp), Opaque(sprites.JunkHeapBmp), Opaque(sprites.YouBmp),
               Opaque(sprites.FrameBmp), Opaque(sprites.ProbotBmp)};
    HasSprites = true;
}

void TBoardSurface::ReleaseSprites()
{
    Sprites = {};
    HasSprites = false;
}

void TBoardSurface::DispBoard(const TZorvikGame& game)
{
    if (!HasSprites)
        return;

    // The rectangle from (0, 0) to (Side, Side), the far corner exclusive:
    // white inside, a one-pixel black outline.
    Surface.fill(White);
    auto* top = reinterpret_cast<QRgb*>(Surface.scanLine(0));
    auto* bottom = reinterpret_cast<QRgb*>(Surface.scanLine(Side - 1));
    std::fill(top, top + Side, Black);
    std::fill(bottom, bottom + Side, Black);
    for (int y = 1; y < Side - 1; ++y) {
        auto* row = reinterpret_cast<QRgb*>(Surface.scanLine(y));
        row[0] = Black;
        row[Side - 1] = Black;
    }

    for (int32_t n = 1; n <= TZorvikGame::CellCount; ++n) {
        switch (game.Cell(n)) {
        case stRobot: Blit(Sprites.RobotBmp, NumToZahyo(n)); break;
        case stJunkHeap: Blit(Sprites.JunkHeapBmp, NumToZahyo(n)); break;
        case stProbot: Blit(Sprites.ProbotBmp, NumToZahyo(n)); break;
        case stYou: Blit(Sprites.YouBmp, NumToZahyo(n)); break;
        default: break;
        }
    }
}

void TBoardSurface::DrawFrame(int32_t n)
{
    if (HasSprites)
        Blit(Sprites.FrameBmp, NumToZahyo(n));
}

void TBoardSurface::Blit(const QImage& sprite, QPoint at)
{
    const int left = std::max(at.x(), 0);
    const int right = std::min(at.x() + sprite.width(), Side);
    const int topRow = std::max(at.y(), 0);
    const int bottomRow = std::min(at.y() + sprite.height(), Side);
    // A negative width would wrap to a huge byte count in size_t. An empty row range needs no such
    // test, as the loop then does not run.
    if (left >= right)
        return;
    const size_t bytes = size_t(right - left) * sizeof(QRgb);
    for (int y = topRow; y < bottomRow; ++y) {
        // Columns cut off at the left are skipped in the sprite too: at x = -3 the copy starts
        // with its fourth pixel.
        const auto* from = reinterpret_cast<const QRgb*>(sprite.constScanLine(y - at.y())) + (left - at.x());
        auto* to = reinterpret_cast<QRgb*>(Surface.scanLine(y)) + left;
        std::memcpy(to, from, bytes);
    }
}

} // namespace zorvik
