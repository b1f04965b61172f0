#pragma once

#include <QImage>
#include <QPoint>

#include "rules/zorvikgame.h"

namespace zorvik {

// The five pictures the board is drawn with, copied from the legend and the
// hidden frame picture of the window.
struct TSprites {
    QImage RobotBmp;
    QImage JunkHeapBmp;
    QImage YouBmp;
    QImage FrameBmp;
    QImage ProbotBmp;
};

// The board as the window shows it: a 444 × 444 image that stands for the
// window's own drawing surface. A full redraw paints the white square with
// its black outline and every sprite; move hints are drawn on top and stay
// until the next full redraw.
class TBoardSurface {
public:
    // The white square spans pixels 0 … Side − 1, its outline included.
    static constexpr int Side = BoardSize * TZorvikGame::CellSize + 3;

    // The top-left pixel of cell n's sprite.
    static QPoint NumToZahyo(int32_t n);
    // The cell whose pick square holds pixel (x, y), 0 beyond the board. A
    // pick square starts one pixel left of and above its sprite.
    static int32_t ZahyoToNum(int32_t x, int32_t y);

    TBoardSurface();

    // Takes copies of the pictures; each is drawn opaque, at its full size.
    void SetSprites(const TSprites& sprites);
    // Drops the pictures; from then on the board is not drawn any more.
    void ReleaseSprites();

    // Draws the whole board afresh from entry 0 of every cell.
    void DispBoard(const TZorvikGame& game);
    // Draws the hint frame with its top-left corner on cell n's sprite.
    void DrawFrame(int32_t n);

    const QImage& Image() const { return FSurface; }

private:
    static void Blit(QRgb* pixels, qsizetype stride, const QImage& sprite, QPoint at);

    QImage FSurface;
    TSprites FSprites;
    bool FHasSprites = false;
};

} // namespace zorvik
