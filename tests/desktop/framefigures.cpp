#include "framefigures.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace gnometesting {

namespace {

// A flat colour drawn by a compositor or a toolkit comes out the same in
// every pixel but for rounding: within this of itself.
constexpr int Flat = 3;
// What a shadow's end still differs from the desktop by: less is the
// rounding of an alpha of a few hundredths.
constexpr int ShadowEnd = 2;
// Ink of a title: text, not the bar's shading.
constexpr int Ink = 40;

template <typename T> T Mode(const std::vector<T>& values)
{
    std::map<T, int> counts;
    for (const T& value : values) ++counts[value];
    T best{};
    int most = 0;
    for (const auto& [value, count] : counts) {
        if (count > most) best = value, most = count;
    }
    return best;
}

QRgb At(const QImage& shot, int x, int y)
{
    return shot.valid(x, y) ? shot.pixel(x, y) & 0xFFFFFF : 0;
}

// How far from the frame's edge at `from`, stepping by `step`, the desktop
// shows in its own colour again.
int ShadowFrom(const QImage& shot, QPoint from, QPoint step, QRgb desktop)
{
    int distance = 0;
    for (QPoint p = from; shot.valid(p) && ColourDistance(At(shot, p.x(), p.y()), desktop) > ShadowEnd; p += step)
        ++distance;
    return distance;
}

// The round buttons along the bar's middle row from one end inwards, up to
// `stop` (the title's ink): runs of pixels off the bar's colour as wide as
// they are high and filled as a disc is (an icon alone is strokes).
QList<TTitleButton> Buttons(const QImage& shot, const QRect& frame, const TFrameFigures& f, bool right, int stop)
{
    QList<TTitleButton> buttons;
    const int y = frame.top() + f.BarHeight / 2;
    const int step = right ? -1 : 1;
    const auto off = [&](int x, int row) { return ColourDistance(At(shot, x, row), f.Bar) > Flat; };
    for (int x = right ? frame.right() : frame.left(); right ? x > stop : x < stop; x += step) {
        if (!off(x, y)) continue;
        int end = x;
        while ((right ? end > stop : end < stop) && off(end + step, y)) end += step;
        const int width = std::abs(end - x) + 1;
        const int centreX = (x + end) / 2;
        int up = y, down = y;
        while (up > frame.top() && off(centreX, up - 1)) --up;
        while (down < frame.top() + f.BarHeight - 1 && off(centreX, down + 1)) ++down;
        const int height = down - up + 1;
        if (width >= f.BarHeight / 4 && std::abs(width - height) <= 2) {
            const qreal radius = width / 2.0 - 1;
            const qreal cy = (up + down) / 2.0;
            int inside = 0, filled = 0;
            std::vector<QRgb> disc;
            for (int dy = -int(radius); dy <= int(radius); ++dy) {
                for (int dx = -int(radius); dx <= int(radius); ++dx) {
                    if (dx * dx + dy * dy > radius * radius) continue;
                    ++inside;
                    const int px = centreX + dx, py = int(std::lround(cy)) + dy;
                    if (off(px, py)) ++filled, disc.push_back(At(shot, px, py));
                }
            }
            if (inside > 0 && filled >= inside * 9 / 10) {
                const int middle = right ? frame.right() - centreX : centreX - frame.left();
                buttons.append({middle, width, Mode(disc)});
            }
        }
        x = end;
    }
    return buttons;
}

} // namespace

int ColourDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

qreal Luma(QRgb colour)
{
    return (0.2126 * qRed(colour) + 0.7152 * qGreen(colour) + 0.0722 * qBlue(colour)) / 255.0;
}

QString ColourName(QRgb colour)
{
    return QStringLiteral("#%1").arg(colour & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

QString TFrameFigures::Summary() const
{
    QStringList right, left;
    for (const TTitleButton& b : Right)
        right << QStringLiteral("%1@%2 %3").arg(b.Diameter).arg(b.FromEdge).arg(ColourName(b.Disc));
    for (const TTitleButton& b : Left)
        left << QStringLiteral("%1@%2 %3").arg(b.Diameter).arg(b.FromEdge).arg(ColourName(b.Disc));
    return QStringLiteral("bar %1 height %2, radius %3/%4, shadow left %5 top %6 right %7 bottom %8, title %9x%10 at "
                          "%11,%12 stroke %13 %14, buttons right [%15] left [%16]")
        .arg(ColourName(Bar))
        .arg(BarHeight)
        .arg(RadiusLeft)
        .arg(RadiusRight)
        .arg(ShadowLeft)
        .arg(ShadowTop)
        .arg(ShadowRight)
        .arg(ShadowBottom)
        .arg(TitleInk.width())
        .arg(TitleInk.height())
        .arg(TitleInk.x())
        .arg(TitleInk.y())
        .arg(TitleStroke, 0, 'f', 2)
        .arg(ColourName(TitleColour))
        .arg(right.join(QStringLiteral(", ")), left.join(QStringLiteral(", ")));
}

TFrameFigures MeasureFrame(const QImage& shot, const QRect& frame, QRgb desktop)
{
    TFrameFigures f;
    if (frame.width() < 40 || frame.height() < 40) return f;
    const int margin = frame.width() / 10;
    std::vector<QRgb> top;
    for (int y = frame.top() + 2; y <= frame.top() + 3; ++y) {
        for (int x = frame.left() + margin; x <= frame.right() - margin; ++x) top.push_back(At(shot, x, y));
    }
    f.Bar = Mode(top);

    // The bar's height: the run of its colour down from the top in most
    // columns (a column through the title or a button ends earlier).
    std::vector<int> runs;
    for (int x = frame.left() + frame.width() / 20; x <= frame.right() - frame.width() / 20;
         x += std::max(1, frame.width() / 64)) {
        int y = frame.top() + 2;
        while (y <= frame.bottom() && ColourDistance(At(shot, x, y), f.Bar) <= Flat) ++y;
        runs.push_back(y - frame.top());
    }
    f.BarHeight = Mode(runs);

    // The rounding: rows that reach the bar's colour further in from the
    // frame's outer column than its straight side does, halfway down the
    // bar (where a dark window's light outline already stands).
    const auto inset = [&](int x, int step, int row) {
        int in = 0;
        while (in < frame.width() / 4 && ColourDistance(At(shot, x + in * step, row), f.Bar) > Flat) ++in;
        return in;
    };
    const auto rounded = [&](int x, int step) {
        const int straight = inset(x, step, frame.top() + f.BarHeight / 2);
        int rows = 0;
        while (rows < f.BarHeight / 2 && inset(x, step, frame.top() + rows) > straight) ++rows;
        return rows;
    };
    f.RadiusLeft = rounded(frame.left(), 1);
    f.RadiusRight = rounded(frame.right(), -1);

    const QPoint middle = frame.center();
    f.ShadowLeft = ShadowFrom(shot, {frame.left() - 1, middle.y()}, {-1, 0}, desktop);
    f.ShadowRight = ShadowFrom(shot, {frame.right() + 1, middle.y()}, {1, 0}, desktop);
    f.ShadowTop = ShadowFrom(shot, {middle.x(), frame.top() - 1}, {0, -1}, desktop);
    f.ShadowBottom = ShadowFrom(shot, {middle.x(), frame.bottom() + 1}, {0, 1}, desktop);

    // The title: columns of ink from the nearest to the bar's middle on,
    // with gaps narrower than a third of the bar (between words) in it.
    const int inkTop = frame.top() + 2, inkBottom = frame.top() + f.BarHeight - 2;
    const auto inkColumn = [&](int x) {
        for (int y = inkTop; y <= inkBottom; ++y) {
            if (ColourDistance(At(shot, x, y), f.Bar) > Ink) return true;
        }
        return false;
    };
    int seed = -1;
    for (int d = 0; d < frame.width() / 4 && seed < 0; ++d) {
        if (inkColumn(middle.x() - d))
            seed = middle.x() - d;
        else if (inkColumn(middle.x() + d))
            seed = middle.x() + d;
    }
    int inkLeft = seed, inkRight = seed;
    if (seed >= 0) {
        const int gap = std::max(2, f.BarHeight / 3);
        for (int x = seed, blank = 0; x > frame.left() && blank < gap; --x) {
            if (inkColumn(x))
                inkLeft = x, blank = 0;
            else
                ++blank;
        }
        for (int x = seed, blank = 0; x < frame.right() && blank < gap; ++x) {
            if (inkColumn(x))
                inkRight = x, blank = 0;
            else
                ++blank;
        }
        // The title's own line: the first rows with ink, down to the first
        // row without; a subtitle under it (the editor's folder) is left
        // out, and so are its columns.
        const auto inkRow = [&](int y) {
            for (int x = inkLeft; x <= inkRight; ++x)
                if (ColourDistance(At(shot, x, y), f.Bar) > Ink) return true;
            return false;
        };
        int first = inkTop;
        while (first < inkBottom && !inkRow(first)) ++first;
        int last = first;
        while (last < inkBottom && inkRow(last + 1)) ++last;
        int lineLeft = inkRight, lineRight = inkLeft;
        QRgb text = f.Bar;
        for (int y = first; y <= last; ++y) {
            for (int x = inkLeft; x <= inkRight; ++x) {
                const QRgb c = At(shot, x, y);
                if (ColourDistance(c, f.Bar) <= Ink) continue;
                lineLeft = std::min(lineLeft, x), lineRight = std::max(lineRight, x);
                if (ColourDistance(c, f.Bar) > ColourDistance(text, f.Bar)) text = c;
            }
        }
        inkLeft = std::min(lineLeft, inkRight);
        inkRight = std::max(lineRight, inkLeft);
        f.TitleInk = QRect(QPoint(inkLeft, first), QPoint(inkRight, last));
        f.TitleColour = text;
        // Strokes: runs of pixels at least half way from the bar to the
        // text's colour.
        const int half = ColourDistance(text, f.Bar) / 2;
        std::vector<int> strokes;
        for (int y = first; y <= last; ++y) {
            int run = 0;
            for (int x = inkLeft; x <= inkRight + 1; ++x) {
                if (x <= inkRight && ColourDistance(At(shot, x, y), f.Bar) > half) {
                    ++run;
                } else if (run > 0) {
                    strokes.push_back(run);
                    run = 0;
                }
            }
        }
        std::sort(strokes.begin(), strokes.end());
        const size_t from = strokes.size() / 4, to = std::max(from + 1, strokes.size() - strokes.size() / 4);
        qreal sum = 0;
        for (size_t i = from; i < to && i < strokes.size(); ++i) sum += strokes[i];
        f.TitleStroke = strokes.empty() ? 0 : sum / qreal(std::min(to, strokes.size()) - from);
    }
    const int stopRight = seed >= 0 ? inkRight : middle.x();
    const int stopLeft = seed >= 0 ? inkLeft : middle.x();
    f.Right = Buttons(shot, frame, f, true, stopRight);
    f.Left = Buttons(shot, frame, f, false, stopLeft);
    return f;
}

} // namespace gnometesting
