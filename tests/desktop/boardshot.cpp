// The game's board in a screenshot, for a look by hand at a scaled screen
// (undergnome.sh with ZORVIK_GNOME_SCALE, or any other shot):
//
//   boardshot SHOT.png [X Y W H]
//
// finds the board, the white square with its black outline, as the topmost
// long dark line in the shot (or in that area of it, in device pixels: the window's frame, so
// that nothing dark beside the window counts), and
// prints one line: where the board lies and its size in device pixels, the
// black and grey of its outline on each side, the colours inside the
// outline and in the whole board, the robots, and the first pixels under
// the middle of the bottom outline and right of the middle of the right one
// (the window's frame there, or the desktop where the window ends right at
// the board). Exits 1 when no board is found.
#include <QImage>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "boardlook.h"

namespace {

// The board is 444 logical pixels a side: at no scale shorter than this.
constexpr int ShortestSide = 300;

// Dark enough for the outline, however blurred, and grey as the outline is
// (a desktop behind the window, even in a shadow, has a hue), within the
// area.
bool Dark(const QImage& shot, const QRect& area, int x, int y)
{
    if (!area.contains(x, y)) return false;
    const QRgb c = shot.pixel(x, y);
    return qGray(c) < 170 && std::abs(qRed(c) - qBlue(c)) < 24 && std::abs(qRed(c) - qGreen(c)) < 24;
}

// The board's outer rectangle: the first row of the area with a dark run of
// at least ShortestSide under a light one, that run's width, and the dark
// run down its left end's column.
QRect Find(const QImage& shot, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int run = 0;
        for (int x = area.left(); x <= area.right() + 1; ++x) {
            if (x <= area.right() && Dark(shot, area, x, y)) {
                ++run;
                continue;
            }
            // Right under the light title bar, not in what lies beside the
            // window.
            const int middle = x - run / 2;
            if (run >= ShortestSide && area.contains(middle, y - 1) && qGray(shot.pixel(middle, y - 1)) >= 170) {
                const int left = x - run;
                int height = 0;
                while (Dark(shot, area, left, y + height)) ++height;
                if (height >= ShortestSide) return {left, y, run, height};
            }
            run = 0;
        }
    }
    return {};
}

// The colours of the `count` pixels after `from` in the direction `step`.
QString Following(const QImage& shot, QPoint from, QPoint step, int count)
{
    QStringList colours;
    for (QPoint p = from + step; shot.rect().contains(p) && colours.size() < count; p += step)
        colours.append(QStringLiteral("#%1").arg(shot.pixel(p) & 0xFFFFFF, 6, 16, QLatin1Char('0')));
    return colours.join(u' ');
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2 && argc != 6) {
        std::fputs("usage: boardshot SHOT.png [X Y W H]\n", stderr);
        return 2;
    }
    const QImage shot = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
    if (shot.isNull()) {
        std::fprintf(stderr, "boardshot: cannot read %s\n", argv[1]);
        return 1;
    }
    QRect area = shot.rect();
    if (argc == 6)
        area = QRect(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5])) & shot.rect();
    const QRect board = Find(shot, area);
    if (board.isEmpty()) {
        std::fprintf(stderr, "boardshot: no board in %s\n", argv[1]);
        return 1;
    }
    const boardlook::TBoardLook look = boardlook::LookAtBoard(shot, board);
    const auto thickness = [](const boardlook::TBoardSide& side) { return side.MaxBlack + side.Grey; };
    const QRect inside =
        board.adjusted(thickness(look.Left), thickness(look.Top), -thickness(look.Right), -thickness(look.Bottom));
    const QPoint middleBottom(board.center().x(), board.bottom());
    const QPoint middleRight(board.right(), board.center().y());
    std::printf("board at %d,%d size %dx%d; %s; %d colours inside the outline; "
                "below the bottom outline %s; right of the right outline %s\n",
        board.x(), board.y(), board.width(), board.height(), qPrintable(look.Summary()),
        boardlook::DistinctColours(shot, inside), qPrintable(Following(shot, middleBottom, {0, 1}, 4)),
        qPrintable(Following(shot, middleRight, {1, 0}, 4)));
    return 0;
}
