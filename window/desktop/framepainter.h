#pragma once

#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>

#include <optional>

#include "window/desktop/titlebar.h"

namespace zorvik {

// Everything the frame's look depends on.
struct TFrameState {
    QSize Surface;      // the window with its frame, in logical pixels
    qreal Scale = 1;    // device pixels per logical pixel
    bool Active = true; // the window has the keyboard
    bool Dark = false;
    // GNOME's programs drew softer, wider shadows up to GNOME 48 and
    // tighter ones from GNOME 49 on.
    bool TightShadow = false;
    QString Title;
    QFont TitleFont;
    TButtonLayout Buttons;
    std::optional<TTitleButton> Hovered;
    std::optional<TTitleButton> Pressed;

    friend bool operator==(const TFrameState&, const TFrameState&) = default;
};

// The title font from the desktop's descriptions of its title-bar font
// and of its programs' font, in Pango's words ("Adwaita Sans Bold 11":
// the family, then styles, then the size in points): the title-bar font's
// family, or where the system lacks it the programs' font's, always bold,
// as GNOME's title bars draw it, at the title-bar font's size; GNOME's
// default family or size where neither names one.
QFont TitleFont(const QString& titleBar, const QString& programs = {});

// The window as a person sees it, title bar included, inside the surface.
QRectF WindowArea(QSize surface);

// The title bar's area.
QRectF TitleBarArea(QSize surface);

// The round face of a button, where the state's layout has it; empty
// where it has none.
QRectF ButtonArea(const TFrameState& state, TTitleButton button);

// The button under a point of the surface, if any.
std::optional<TTitleButton> ButtonAt(const TFrameState& state, QPointF point);

// Paints frames and keeps the last one: a frame is drawn once per change
// of its state, its shadow once per size, scale and focus, whatever else
// repaints the window.
class TFramePainter {
public:
    // The whole surface at device pixels: shadow, corners, title bar and
    // buttons, and a transparent hole where the client area goes.
    const QImage& Frame(const TFrameState& state);

private:
    const QImage& Shadow(const TFrameState& state);

    std::optional<TFrameState> m_frameState;
    QImage m_frame;
    struct TShadowKey {
        QSize Surface;
        qreal Scale = 0;
        bool Active = false;
        bool Tight = false;
        friend bool operator==(const TShadowKey&, const TShadowKey&) = default;
    };
    std::optional<TShadowKey> m_shadowKey;
    QImage m_shadow;
};

} // namespace zorvik
