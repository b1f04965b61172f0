#include "window/desktop/framepainter.h"

#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace zorvik {

namespace {

// GNOME's colours for a window's title bar (its style sheet for programs,
// light and dark), in and out of focus.
struct TBarColours {
    QColor Active;
    QColor Inactive;
    QColor Text;  // the title and the buttons' signs
    QColor Shade; // the line under the bar
    QColor Face;  // a button's round face; hovered and pressed are deeper
};

TBarColours Colours(bool dark)
{
    if (dark)
        return {QColor(0x2e, 0x2e, 0x32), QColor(0x22, 0x22, 0x26), QColor(255, 255, 255), QColor(0, 0, 6, 92),
            QColor(255, 255, 255)};
    return {QColor(0xff, 0xff, 0xff), QColor(0xfa, 0xfa, 0xfb), QColor(0, 0, 6, 204), QColor(0, 0, 6, 31),
        QColor(0, 0, 6, 204)};
}

// How much of the text colour a button's face takes: at rest, under the
// pointer, pressed.
constexpr qreal FaceAtRest = 0.10;
constexpr qreal FaceHovered = 0.15;
constexpr qreal FacePressed = 0.30;

// Out of focus, what the title bar holds fades to half.
constexpr qreal InactiveOpacity = 0.5;

// The buttons as GNOME's programs lay them out: a round face of 24
// pixels, 34 pixels a button, 3 between two, 6 from the window's edge,
// centred on the bar.
constexpr qreal FaceSide = 24;
constexpr qreal ButtonSide = 34;
constexpr qreal ButtonSpacing = 3;
constexpr qreal BarPadding = 6;

// One soft shadow, as a style sheet gives it: offset down, blur radius,
// spread, and its darkness.
struct TShadow {
    qreal Down;
    qreal Blur;
    qreal Spread;
    qreal Alpha;
};

// GNOME's shadows for a window in focus, and the lighter ones out of it:
// up to GNOME 48, and the tighter ones (with a faint ring round the
// window) from GNOME 49 on.
constexpr std::array ActiveShadows{TShadow{2, 8, 2, 0.13}, TShadow{3, 20, 10, 0.09}, TShadow{6, 32, 16, 0.04}};
constexpr std::array InactiveShadows{TShadow{1, 3, 3, 0.09}, TShadow{2, 14, 5, 0.05}, TShadow{4, 28, 12, 0.03}};
constexpr std::array TightActiveShadows{TShadow{0, 14, 5, 0.15}, TShadow{0, 5, 2, 0.10}, TShadow{0, 0, 1, 0.05}};
constexpr std::array TightInactiveShadows{TShadow{0, 10, 5, 0.08}, TShadow{0, 0, 1, 0.05}};

// The outline of the window: round at the top, square at the bottom where
// the client area ends, grown by `grow` on every side.
QPainterPath WindowShape(const QRectF& window, qreal grow)
{
    const QRectF area = window.adjusted(-grow, -grow, grow, grow);
    const qreal radius = std::max<qreal>(0, CornerRadius + grow);
    QPainterPath path;
    path.moveTo(area.left(), area.bottom());
    path.lineTo(area.left(), area.top() + radius);
    path.arcTo(QRectF(area.left(), area.top(), 2 * radius, 2 * radius), 180, -90);
    path.lineTo(area.right() - radius, area.top());
    path.arcTo(QRectF(area.right() - 2 * radius, area.top(), 2 * radius, 2 * radius), 90, -90);
    path.lineTo(area.right(), area.bottom());
    path.closeSubpath();
    return path;
}

// Three box blurs in a row come close to a Gaussian blur of that sigma:
// the box widths for it.
std::array<int, 3> BoxWidths(qreal sigma)
{
    const qreal ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0) --lower;
    const int upper = lower + 2;
    const qreal m = std::round((12 * sigma * sigma - 3 * lower * lower - 12 * lower - 9) / (-4 * lower - 4));
    std::array<int, 3> widths{};
    for (int i = 0; i < 3; ++i) widths[i] = i < m ? lower : upper;
    return widths;
}

// One box blur of width `width` along the rows (step 1) or the columns
// (step = row length) of a plane of values, in place.
void BoxBlur(std::vector<float>& plane, int lines, int length, int step, int lineStep, int width)
{
    const int half = width / 2;
    std::vector<float> line(length);
    for (int l = 0; l < lines; ++l) {
        float* start = plane.data() + l * lineStep;
        for (int i = 0; i < length; ++i) line[i] = start[i * step];
        float sum = 0;
        for (int i = -half; i <= half; ++i) sum += i >= 0 && i < length ? line[i] : 0;
        for (int i = 0; i < length; ++i) {
            start[i * step] = sum / width;
            const int in = i + half + 1;
            const int out = i - half;
            if (in < length) sum += line[in];
            if (out >= 0) sum -= line[out];
        }
    }
}

// The shadows are soft enough to be worked out at half the logical pixels
// and drawn stretched: a quarter of the work, and nothing to see.
constexpr int ShadowCoarseness = 2;

// The darkness of the shadows round the window, a plane of the surface's
// pixels at that coarseness.
std::vector<float> ShadowPlane(QSize plane, const QRectF& window, const auto& shadows)
{
    const int width = plane.width();
    const int height = plane.height();
    std::vector<float> total(size_t(width) * height, 0.f);
    QImage mask(plane, QImage::Format_Alpha8);
    for (const TShadow& shadow : shadows) {
        mask.fill(0);
        {
            QPainter painter(&mask);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(1.0 / ShadowCoarseness, 1.0 / ShadowCoarseness);
            painter.fillPath(WindowShape(window.translated(0, shadow.Down), shadow.Spread), Qt::black);
        }
        std::vector<float> layer(total.size());
        for (int y = 0; y < height; ++y) {
            const uchar* row = mask.constScanLine(y);
            for (int x = 0; x < width; ++x) layer[size_t(y) * width + x] = row[x] / 255.f;
        }
        for (int box : BoxWidths(shadow.Blur / 2 / ShadowCoarseness)) {
            BoxBlur(layer, height, width, 1, width, box);
            BoxBlur(layer, width, height, width, 1, box);
        }
        // Shadows lie over each other as layers of paint do.
        for (size_t i = 0; i < total.size(); ++i) total[i] += float(shadow.Alpha) * layer[i] * (1 - total[i]);
    }
    return total;
}

QColor WithAlpha(QColor colour, qreal share)
{
    colour.setAlphaF(float(colour.alphaF() * share));
    return colour;
}

void PaintSign(QPainter& painter, TTitleButton button, QPointF centre, const QColor& colour)
{
    painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    const QRectF sign(centre - QPointF(4.5, 4.5), QSizeF(9, 9));
    switch (button) {
    case TTitleButton::Close:
        painter.drawLine(sign.topLeft(), sign.bottomRight());
        painter.drawLine(sign.topRight(), sign.bottomLeft());
        break;
    case TTitleButton::Minimize: painter.drawLine(sign.bottomLeft(), sign.bottomRight()); break;
    case TTitleButton::Maximize: painter.drawRect(sign); break;
    }
}

} // namespace

namespace {

// A Pango font description's families, size in points (0 where it names
// none) and slant.
struct TFontDescription {
    QStringList Families;
    qreal Points = 0;
    bool Italic = false;
};

TFontDescription Described(const QString& description)
{
    static const QStringList styleWords{"normal", "roman", "oblique", "italic", "small-caps", "ultra-condensed",
        "extra-condensed", "condensed", "semi-condensed", "semi-expanded", "expanded", "extra-expanded",
        "ultra-expanded", "thin", "ultra-light", "extra-light", "light", "semi-light", "demi-light", "book", "regular",
        "medium", "semi-bold", "demi-bold", "bold", "ultra-bold", "extra-bold", "heavy", "black", "ultra-heavy",
        "extra-heavy"};
    TFontDescription described;
    QStringList words = description.simplified().split(' ', Qt::SkipEmptyParts);
    if (!words.isEmpty()) {
        bool number = false;
        const qreal size = words.constLast().toDouble(&number);
        if (number && size > 0 && size < 200) {
            described.Points = size;
            words.removeLast();
        }
    }
    while (!words.isEmpty() && styleWords.contains(words.constLast().toLower())) {
        const QString word = words.takeLast().toLower();
        described.Italic = described.Italic || word == QLatin1String("italic") || word == QLatin1String("oblique");
    }
    for (const QString& family : words.join(' ').split(',', Qt::SkipEmptyParts))
        if (!family.trimmed().isEmpty()) described.Families << family.trimmed();
    return described;
}

} // namespace

QFont TitleFont(const QString& titleBar, const QString& programs)
{
    const TFontDescription title = Described(titleBar);
    QStringList families = title.Families;
    // A family the system lacks gives way to the next, as GNOME's programs
    // take their own font for titles, and at the end to the system's
    // sans-serif face.
    families << Described(programs).Families;
    if (families.isEmpty()) families << QStringLiteral("Adwaita Sans") << QStringLiteral("Cantarell");
    families << QStringLiteral("sans-serif");
    families.removeDuplicates();
    QFont font;
    font.setFamilies(families);
    font.setPointSizeF(title.Points > 0 ? title.Points : 11);
    // The bold face itself, as GNOME's titles show it: at QFont::Bold
    // and above Qt thickens the strokes of a variable font's bold (as
    // GNOME's Cantarell and Adwaita Sans are) once more, by a third; just
    // under it Qt takes the same face as it is.
    font.setWeight(QFont::Weight(QFont::Bold - 1));
    font.setItalic(title.Italic);
    return font;
}

QRectF WindowArea(QSize surface)
{
    return QRectF(QPointF(0, 0), QSizeF(surface)).marginsRemoved(ShadowMargins.toMarginsF());
}

QRectF TitleBarArea(QSize surface)
{
    QRectF bar = WindowArea(surface);
    bar.setHeight(TitleBarHeight);
    return bar;
}

QRectF ButtonArea(const TFrameState& state, TTitleButton button)
{
    const QRectF bar = TitleBarArea(state.Surface);
    const auto place = [&](const QList<TTitleButton>& side, bool right) -> QRectF {
        const qsizetype slot = side.indexOf(button);
        if (slot < 0) return {};
        const qreal outer = BarPadding + slot * (ButtonSide + ButtonSpacing) + ButtonSide / 2;
        const QPointF centre(right ? bar.right() - outer : bar.left() + outer, bar.center().y());
        return {centre - QPointF(FaceSide / 2, FaceSide / 2), QSizeF(FaceSide, FaceSide)};
    };
    const QRectF left = place(state.Buttons.Left, false);
    return left.isEmpty() ? place(state.Buttons.Right, true) : left;
}

std::optional<TTitleButton> ButtonAt(const TFrameState& state, QPointF point)
{
    for (TTitleButton button : {TTitleButton::Minimize, TTitleButton::Maximize, TTitleButton::Close}) {
        const QRectF face = ButtonArea(state, button);
        if (face.isEmpty()) continue;
        // The whole button takes the press, not its face alone.
        const qreal grow = (ButtonSide - FaceSide) / 2;
        if (face.adjusted(-grow, -grow, grow, grow).contains(point)) return button;
    }
    return std::nullopt;
}

const QImage& TFramePainter::Shadow(const TFrameState& state)
{
    const TShadowKey key{state.Surface, state.Scale, state.Active, state.TightShadow};
    if (m_shadowKey == key) return m_shadow;
    const QRectF window = WindowArea(state.Surface);
    const QSize coarse = (state.Surface + QSize(ShadowCoarseness - 1, ShadowCoarseness - 1)) / ShadowCoarseness;
    const std::vector<float> plane = state.TightShadow
        ? (state.Active ? ShadowPlane(coarse, window, TightActiveShadows)
                        : ShadowPlane(coarse, window, TightInactiveShadows))
        : (state.Active ? ShadowPlane(coarse, window, ActiveShadows) : ShadowPlane(coarse, window, InactiveShadows));
    QImage shadow(coarse, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < shadow.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < shadow.width(); ++x)
            row[x] = qRgba(0, 0, 0, std::clamp(int(std::lround(plane[size_t(y) * shadow.width() + x] * 255)), 0, 255));
    }
    // Drawn at the scale, the window's own outline cut out of it sharp.
    m_shadow = QImage((QSizeF(state.Surface) * state.Scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    m_shadow.setDevicePixelRatio(state.Scale);
    m_shadow.fill(Qt::transparent);
    QPainter painter(&m_shadow);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(coarse * ShadowCoarseness)), shadow);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.fillPath(WindowShape(window, 0), Qt::black);
    m_shadowKey = key;
    return m_shadow;
}

const QImage& TFramePainter::Frame(const TFrameState& state)
{
    if (m_frameState == state) return m_frame;
    m_frame = Shadow(state).copy();
    m_frame.setDevicePixelRatio(state.Scale);
    // Points to pixels as on the desktop, 96 to the inch.
    m_frame.setDotsPerMeterX(3780);
    m_frame.setDotsPerMeterY(3780);
    const TBarColours colours = Colours(state.Dark);
    const qreal content = state.Active ? 1 : InactiveOpacity;
    QPainter painter(&m_frame);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bar = TitleBarArea(state.Surface);
    const QPainterPath barShape = WindowShape(WindowArea(state.Surface), 0).intersected([&] {
        QPainterPath path;
        path.addRect(bar);
        return path;
    }());
    painter.fillPath(barShape, state.Active ? colours.Active : colours.Inactive);
    // The line under the bar, one device pixel high, so that it stays sharp
    // at every scale.
    const qreal line = std::max<qreal>(1, std::round(state.Scale)) / state.Scale;
    painter.fillRect(QRectF(bar.left(), bar.bottom() - line, bar.width(), line), colours.Shade);

    painter.setOpacity(content);
    for (TTitleButton button : {TTitleButton::Minimize, TTitleButton::Maximize, TTitleButton::Close}) {
        const QRectF face = ButtonArea(state, button);
        if (face.isEmpty()) continue;
        const qreal depth = state.Pressed == button ? FacePressed : state.Hovered == button ? FaceHovered : FaceAtRest;
        painter.setPen(Qt::NoPen);
        painter.setBrush(WithAlpha(colours.Face, depth));
        painter.drawEllipse(face);
        PaintSign(painter, button, face.center(), colours.Text);
    }

    // The title in the middle of the bar, as long as it keeps clear of the
    // buttons on both sides.
    const auto sideWidth = [](const QList<TTitleButton>& side) {
        return side.isEmpty() ? 0 : BarPadding + side.size() * (ButtonSide + ButtonSpacing);
    };
    const qreal clear = std::max(sideWidth(state.Buttons.Left), sideWidth(state.Buttons.Right)) + 12;
    const QRectF titleArea = bar.adjusted(clear, 0, -clear, 0);
    // Filled as outlines: Qt's text drawing thickens light letters on a
    // dark bar, where GNOME's are as heavy as dark ones on a light bar.
    const QFontMetricsF metrics(state.TitleFont, &m_frame);
    const QString title = metrics.elidedText(state.Title, Qt::ElideRight, titleArea.width());
    QPainterPath text;
    text.addText(0, 0, state.TitleFont, title);
    const QPointF baseline(titleArea.center().x() - metrics.horizontalAdvance(title) / 2,
        titleArea.center().y() + (metrics.ascent() - metrics.descent()) / 2);
    painter.fillPath(text.translated(baseline), colours.Text);
    m_frameState = state;
    return m_frame;
}

} // namespace zorvik
