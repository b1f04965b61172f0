#include "window/boardsurface.h"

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

QPoint TBoardSurface::NumToZahyo(int32_t n)
{
    constexpr int32_t cell = TZorvikGame::CellSize;
    return {Column(n) * cell + 1, Row(n) * cell + 1};
}

int32_t TBoardSurface::ZahyoToNum(int32_t x, int32_t y)
{
    constexpr int32_t size = BoardSize;
    constexpr int32_t cell = TZorvikGame::CellSize;
    if (x >= size * cell || y >= size * cell) return 0;
    return y / cell * size + x / cell + 1;
}

TBoardSurface::TBoardSurface()
    : FSurface(Side, Side, QImage::Format_RGB32)
{
    FSurface.fill(White);
}

void TBoardSurface::SetSprites(const TSprites& sprites)
{
    FSprites = {Opaque(sprites.RobotBmp), Opaque(sprites.JunkHeapBmp), Opaque(sprites.YouBmp), Opaque(sprites.FrameBmp),
        Opaque(sprites.ProbotBmp)};
    FHasSprites = true;
}

void TBoardSurface::ReleaseSprites()
{
    FSprites = {};
    FHasSprites = false;
}

void TBoardSurface::DispBoard(const TZorvikGame& game)
{
    if (!FHasSprites) return;

    // The rectangle from (0, 0) to (Side, Side), the far corner exclusive:
    // white inside, a one-pixel black outline.
    QRgb* const pixels = reinterpret_cast<QRgb*>(FSurface.bits());
    const qsizetype stride = FSurface.bytesPerLine() / qsizetype(sizeof(QRgb));
    std::fill_n(pixels, stride * Side, White);
    std::fill_n(pixels, Side, Black);
    std::fill_n(pixels + (Side - 1) * stride, Side, Black);
    for (int y = 1; y < Side - 1; ++y) {
        pixels[y * stride] = Black;
        pixels[y * stride + Side - 1] = Black;
    }

    for (int32_t n = 1; n <= CellCount; ++n) {
        switch (game.Cell(n)) {
        case stRobot: Blit(pixels, stride, FSprites.RobotBmp, NumToZahyo(n)); break;
        case stJunkHeap: Blit(pixels, stride, FSprites.JunkHeapBmp, NumToZahyo(n)); break;
        case stProbot: Blit(pixels, stride, FSprites.ProbotBmp, NumToZahyo(n)); break;
        case stYou: Blit(pixels, stride, FSprites.YouBmp, NumToZahyo(n)); break;
        default: break;
        }
    }
}

void TBoardSurface::DrawFrame(int32_t n)
{
    if (!FHasSprites) return;
    Blit(reinterpret_cast<QRgb*>(FSurface.bits()), FSurface.bytesPerLine() / qsizetype(sizeof(QRgb)), FSprites.FrameBmp,
        NumToZahyo(n));
}

// Copies the picture's rows straight into the surface, clipped to it. The
// surface's pixels are fetched once per drawing, not once per row.
void TBoardSurface::Blit(QRgb* pixels, qsizetype stride, const QImage& sprite, QPoint at)
{
    const int left = std::max(at.x(), 0);
    const int right = std::min(at.x() + sprite.width(), Side);
    const int top = std::max(at.y(), 0);
    const int bottom = std::min(at.y() + sprite.height(), Side);
    if (left >= right) return;
    const auto* from = reinterpret_cast<const QRgb*>(sprite.constBits());
    const qsizetype fromStride = sprite.bytesPerLine() / qsizetype(sizeof(QRgb));
    from += (top - at.y()) * fromStride + (left - at.x());
    QRgb* to = pixels + top * stride + left;
    if (right - left == TZorvikGame::CellSize) {
        // A whole cell's row: a copy of known size, which the compiler
        // turns into a few moves instead of a library call.
        for (int y = top; y < bottom; ++y, from += fromStride, to += stride)
            std::memcpy(to, from, TZorvikGame::CellSize * sizeof(QRgb));
        return;
    }
    const size_t bytes = size_t(right - left) * sizeof(QRgb);
    for (int y = top; y < bottom; ++y, from += fromStride, to += stride) std::memcpy(to, from, bytes);
}

} // namespace zorvik
