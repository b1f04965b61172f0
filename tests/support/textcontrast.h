#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>

// How well a text stands out from what is behind it, measured the way the
// WCAG measure it (their AA level asks 4.5 : 1 for normal text), from what
// is really drawn.
namespace testing {

// The contrast ratio of two colours, from 1 (the same) to 21 (black on
// white), through their relative luminance.
inline double ContrastRatio(QRgb a, QRgb b)
{
    const auto luminance = [](QRgb rgb) {
        const auto linear = [](int channel) {
            const double c = channel / 255.0;
            return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(qRed(rgb)) + 0.7152 * linear(qGreen(rgb)) + 0.0722 * linear(qBlue(rgb));
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of a text against what lies behind it, from two renderings of
// one area, with the text and without it: the pixels that differ are the
// text's, and the strongest contrast among them, each against the same pixel
// without the text, is the text's colour against its background (the rest
// are the softened edges of its strokes). 1 when no pixel differs.
inline double TextContrast(const QImage& withText, const QImage& withoutText)
{
    const QImage text = withText.convertToFormat(QImage::Format_RGB32);
    const QImage behind = withoutText.convertToFormat(QImage::Format_RGB32);
    double strongest = 1.0;
    for (int y = 0; y < std::min(text.height(), behind.height()); ++y)
        for (int x = 0; x < std::min(text.width(), behind.width()); ++x)
            strongest = std::max(strongest, ContrastRatio(text.pixel(x, y), behind.pixel(x, y)));
    return strongest;
}

// The same for a control of a window on the screen (a label, a button, a text
// field): its window rendered as it is and once more with the control's text
// taken out, each cut to the control's place.
inline double TextContrast(QWidget& control)
{
    QWidget* window = control.window();
    const auto area = [&] {
        const QImage shot = window->grab().toImage();
        const QRectF place(control.mapTo(window, QPoint(0, 0)), control.size());
        const qreal scale = shot.devicePixelRatio();
        return shot.copy(QRectF(place.topLeft() * scale, place.size() * scale).toRect());
    };
    const QVariant text = control.property("text");
    const QImage withText = area();
    control.setProperty("text", QString());
    const QImage withoutText = area();
    control.setProperty("text", text);
    return TextContrast(withText, withoutText);
}

} // namespace testing
