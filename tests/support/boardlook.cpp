/*
 * Measures the board in a screenshot pixel by pixel, so a test can judge how sharply it was drawn.
 * FindBoard gives the board's square, which a caller can hand to LookAtBoard. That walks the four
 * sides for the outline, counts colours, then uses the outline's thickness to step inside it and
 * search for robots by flood fill. Summary turns the result into one line of text. Colours are
 * compared without their alpha byte, and no state is kept between calls.
 */
#include "boardlook.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QSet>

#include <algorithm>
#include <vector>

namespace boardlook {

namespace {

constexpr QRgb White = 0xFFFFFF;
constexpr QRgb Black = 0x000000;

QRgb At(const QImage& shot, QPoint p)
{
    return shot.pixel(p) & 0xFFFFFF;
}

// One side, walked from its outer edge inward at every position along it
// (the corners left out).
TBoardSide Side(const QImage& shot, const QRect& board, QPoint edgeStart, QPoint along, QPoint inward)
{
    TBoardSide side;
    QMap<int, int> greys;
    // Starts at an upper bound, so the first position walked sets it. The width serves as the
    // length of all four sides, as the board is taken to be square.
    side.MinBlack = board.width();
    const int length = board.width();
    const int corner = length / 20;
    for (int i = corner; i < length - corner; ++i) {
        QPoint p = edgeStart + along * i;
        int black = 0;
        while (board.contains(p) && At(shot, p) == Black) {
            ++black;
            p += inward;
        }
        int grey = 0;
        // The cap of a quarter side ends the run where a picture, not a blur, follows the outline.
        while (board.contains(p) && At(shot, p) != White && At(shot, p) != Black && grey < length / 4) {
            ++grey;
            p += inward;
        }
        side.MinBlack = std::min(side.MinBlack, black);
        side.MaxBlack = std::max(side.MaxBlack, black);
        ++greys[grey];
    }
    // Keys come in ascending order and only a higher count replaces the choice, so the shorter run
    // wins a tie. With run 0 seen 300 times and run 12 seen 9 times, Grey is 0.
    int commonest = 0;
    for (auto it = greys.cbegin(); it != greys.cend(); ++it) {
        if (it.value() > commonest) {
            commonest = it.value();
            side.Grey = it.key();
        }
    }
    return side;
}

bool Magenta(QRgb c)
{
    // Loose limits still accept a blurred head: (200, 100, 200) passes, while white fails on its
    // green.
    return qRed(c) > 160 && qBlue(c) > 160 && qGreen(c) < 120;
}

// The pixels 8-connected to `seed` for which `member` holds, within `area`.
template <typename Member>
QList<QPoint> Component(const QRect& area, QPoint seed, Member member, std::vector<char>& seen)
{
    QList<QPoint> found;
    QList<QPoint> todo{seed};
    const auto index = [&](QPoint p) { return (p.y() - area.top()) * area.width() + (p.x() - area.left()); };
    // Pixels are marked when queued, not when taken, so none is queued twice. The marks outlive
    // the call, which lets the caller skip whole components it has already met.
    seen[index(seed)] = 1;
    while (!todo.isEmpty()) {
        const QPoint p = todo.takeLast();
        found.append(p);
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const QPoint q = p + QPoint(dx, dy);
                if (!area.contains(q) || seen[index(q)] || !member(q)) continue;
                seen[index(q)] = 1;
                todo.append(q);
            }
        }
    }
    return found;
}

} // namespace

TBoardLook LookAtBoard(const QImage& shot, const QRect& board)
{
    TBoardLook look;
    const QRect b = board & shot.rect();
    // A board wholly outside the shot gives a look with every count at 0.
    if (b.isEmpty()) return look;
    look.Left = Side(shot, b, b.topLeft(), {0, 1}, {1, 0});
    look.Top = Side(shot, b, b.topLeft(), {1, 0}, {0, 1});
    look.Right = Side(shot, b, b.topRight(), {0, 1}, {-1, 0});
    look.Bottom = Side(shot, b, b.bottomLeft(), {1, 0}, {0, -1});

    look.Colours = DistinctColours(shot, b);

    // Each robot: the non-white pixels around a magenta head, inside the
    // outline.
    const int inset = std::max(look.Left.MaxBlack + look.Left.Grey, 1) + 1;
    // With 2 black and 1 grey pixels on the left, the inset is 4 on every side. Were outline
    // pixels left in, a body touching them would flood along the whole frame.
    const QRect inside = b.adjusted(inset, inset, -inset, -inset);
    // Two separate maps, because head pixels belong to the body too: with one map the body's fill
    // would stop at the head just marked.
    std::vector<char> heads(size_t(inside.width()) * inside.height());
    std::vector<char> bodies(heads.size());
    QSet<QByteArray> pictures;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const size_t i = size_t(y - inside.top()) * inside.width() + (x - inside.left());
            if (heads[i] || !Magenta(At(shot, {x, y}))) continue;
            Component(
                inside, {x, y}, [&](QPoint q) { return Magenta(At(shot, q)); }, heads);
            if (bodies[i]) continue; // a second head of a body already seen
            const QList<QPoint> body = Component(
                inside, {x, y}, [&](QPoint q) { return At(shot, q) != White; }, bodies);
            QRect box;
            for (const QPoint& p : body) box |= QRect(p, QSize(1, 1));
            const QImage picture = shot.copy(box).convertToFormat(QImage::Format_RGB32);
            // The size leads the key, since a 2x3 and a 3x2 picture could hold the same bytes.
            QByteArray key = QByteArray::number(box.width()) + 'x' + QByteArray::number(box.height()) + ':';
            for (int row = 0; row < picture.height(); ++row)
                key.append(reinterpret_cast<const char*>(picture.constScanLine(row)), picture.width() * 4);
            pictures.insert(key);
            ++look.Robots;
        }
    }
    look.DistinctRobots = pictures.size();
    return look;
}

int DistinctColours(const QImage& shot, const QRect& area)
{
    QSet<QRgb> colours;
    const QRect inside = area & shot.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) colours.insert(At(shot, {x, y}));
    return int(colours.size());
}

QRect FindBoard(const QImage& shot, QPoint near, int side)
{
    const auto dark = [&](QPoint p) { return shot.rect().contains(p) && qGray(shot.pixel(p)) < 170; };
    const auto light = [&](QPoint p) { return shot.rect().contains(p) && qGray(shot.pixel(p)) >= 170; };
    const auto black = [&](QPoint p) { return shot.rect().contains(p) && (shot.pixel(p) & 0xFFFFFF) == Black; };
    // The top edge: the first black row under the title bar, which is not
    // black (a dark one neither); where the outline is blurred to grey, the
    // first dark row under a light title bar.
    int top = near.y();
    const int middle = near.x() + side / 2;
    // Tries the seven rows around `near` in the middle column and leaves `top` unchanged if none
    // fits. The row above must lie within the shot as well.
    const auto findTop = [&](const auto& above, const auto& edge) {
        for (int y = near.y() - 3; y <= near.y() + 3; ++y) {
            if (above({middle, y - 1}) && edge({middle, y})) {
                top = y;
                return true;
            }
        }
        return false;
    };
    if (!findTop([&](QPoint p) { return shot.rect().contains(p) && !black(p); }, black)) findTop(light, dark);
    // The left edge: the first black pixel of the board's middle row after
    // what lies beside the window (a frame, a shadow), which is not black.
    int left = near.x();
    // Needs `top` settled first. Without a match, `left` stays at `near`.
    const int row = top + side / 2;
    for (int x = near.x() - 4; x <= near.x() + 4; ++x) {
        if (black({x, row}) && shot.rect().contains(QPoint(x - 1, row)) && !black({x - 1, row})) {
            left = x;
            break;
        }
    }
    return {left, top, side, side};
}

QString TBoardLook::Summary() const
{
    // A side with 2 to 3 black pixels and 1 grey reads "left 2-3+1 grey"; an even, crisp one reads
    // "left 2".
    const auto side = [](const char* name, const TBoardSide& s) {
        return QStringLiteral("%1 %2%3%4")
            .arg(QLatin1String(name))
            .arg(s.MinBlack)
            .arg(s.MaxBlack != s.MinBlack ? QStringLiteral("-%1").arg(s.MaxBlack) : QString())
            .arg(s.Grey ? QStringLiteral("+%1 grey").arg(s.Grey) : QString());
    };
    return QStringLiteral("outline (black px): %1, %2, %3, %4; %5 colours; %6 robots in %7 distinct pictures")
        .arg(side("left", Left), side("top", Top), side("right", Right), side("bottom", Bottom))
        .arg(Colours)
        .arg(Robots)
        .arg(DistinctRobots);
}

} // namespace boardlook
