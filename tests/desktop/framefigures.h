#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QRgb>
#include <QString>

// The figures of a window's title bar and frame as a screenshot shows them,
// so that the game's own frame can be set against a GNOME program's: all in
// device pixels, the frame rectangle being what the shell takes as the
// window (xdg window geometry: no shadow), the desktop behind it one flat
// colour.
namespace gnometesting {

// A round button on the title bar: its centre's distance from the frame's
// right edge (from its left edge for buttons on the left), its diameter,
// and the colour of its disc.
struct TTitleButton {
    int FromEdge = 0;
    int Diameter = 0;
    QRgb Disc = 0;
};

struct TFrameFigures {
    // The colour most of the bar's top rows show, and the rows from the
    // frame's top down to where that colour ends.
    QRgb Bar = 0;
    int BarHeight = 0;
    // Rows at the top left and top right corner whose outermost pixel is
    // not the bar's: how far the rounding reaches.
    int RadiusLeft = 0;
    int RadiusRight = 0;
    // How far outside the frame, in the middle of each side, the desktop
    // shows darkened (differs from its flat colour by more than the
    // rounding of a shadow's faint end).
    int ShadowLeft = 0;
    int ShadowTop = 0;
    int ShadowRight = 0;
    int ShadowBottom = 0;
    // The title: the ink that stands out of the bar around its middle, its
    // size, and the width of its strokes (the mean of the middle half of
    // the runs of ink along its rows, glyph stems most of them).
    QRect TitleInk;
    qreal TitleStroke = 0;
    QRgb TitleColour = 0;
    // Round buttons near each end of the bar, outermost first.
    QList<TTitleButton> Right;
    QList<TTitleButton> Left;

    // All of it in one line, for a message and for the notes.
    QString Summary() const;
};

// Measures the frame `frame` (device pixels) in `shot` over a desktop of
// the flat colour `desktop`.
TFrameFigures MeasureFrame(const QImage& shot, const QRect& frame, QRgb desktop);

// How far apart two colours are: the largest difference of a channel.
int ColourDistance(QRgb a, QRgb b);

// The luma of a colour, 0 to 1 (Rec. 709).
qreal Luma(QRgb colour);

// The colour as #rrggbb.
QString ColourName(QRgb colour);

} // namespace gnometesting
