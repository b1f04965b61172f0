// The game's own title bar under Qt's Wayland platform (Qt 6.8 and later).
// GNOME Shell leaves the title bar to each program there, and Qt's own
// title bars do not suit the game at a fractional scale: their heights and
// borders are not whole device pixels at 125, 150 or 175 %, so Qt cuts the
// last row of the window and the compositor resamples it, and their buttons
// do not follow what each window can do. This one is a plain strip
// (titlebar.h). It is linked into the game as a static plugin and chosen by
// its key, "zorvik", in QT_WAYLAND_DECORATION (desktopplatform.cpp).
//
// Qt's interface for title bars is private to Qt, so this file is built
// only against the very Qt it runs with (Debian: qt6-wayland-private-dev).
#include <QtWaylandClient/private/qwaylandabstractdecoration_p.h>
#include <QtWaylandClient/private/qwaylanddecorationplugin_p.h>
#include <QtWaylandClient/private/qwaylandwindow_p.h>
#include <qpa/qwindowsysteminterface.h>

#include <QPainter>
#include <QWindow>

#include "window/desktop/titlebar.h"

using namespace QtWaylandClient;

namespace {

constexpr int ButtonSide = 24;
constexpr int ButtonGap = 6;

enum class TButton { Close, Maximize, Minimize, None };

class TTitleBar : public QWaylandAbstractDecoration {
public:
    QMargins margins(MarginsType type) const override
    {
        return type == ShadowsOnly ? QMargins() : zorvik::TitleBarMargins;
    }

    void paint(QPaintDevice* device) override
    {
        QPainter painter(device);
        const QRect bar(0, 0, waylandWindow()->surfaceSize().width(), zorvik::TitleBarHeight);
        painter.fillRect(bar, window()->isActive() ? QColor(0xebebeb) : QColor(0xfafafa));
        painter.setPen(window()->isActive() ? QColor(0x2e2e2e) : QColor(0x8f8f8f));
        QFont font = painter.font();
        font.setBold(true);
        painter.setFont(font);
        const int buttonsWidth = 3 * (ButtonSide + ButtonGap) + ButtonGap;
        painter.drawText(bar.adjusted(buttonsWidth, 0, -buttonsWidth, 0), Qt::AlignCenter | Qt::TextSingleLine,
            painter.fontMetrics().elidedText(window()->title(), Qt::ElideRight, bar.width() - 2 * buttonsWidth));
        painter.setRenderHint(QPainter::Antialiasing);
        for (TButton button : {TButton::Close, TButton::Maximize, TButton::Minimize}) {
            if (!Has(button)) continue;
            const QRectF area = Area(button);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0xd6d6d6));
            painter.drawEllipse(area);
            painter.setPen(QPen(QColor(0x2e2e2e), 1.5));
            painter.setBrush(Qt::NoBrush);
            const QRectF glyph = area.adjusted(8, 8, -8, -8);
            switch (button) {
            case TButton::Close:
                painter.drawLine(glyph.topLeft(), glyph.bottomRight());
                painter.drawLine(glyph.topRight(), glyph.bottomLeft());
                break;
            case TButton::Minimize: painter.drawLine(glyph.bottomLeft(), glyph.bottomRight()); break;
            case TButton::Maximize: painter.drawRect(glyph); break;
            case TButton::None: break;
            }
        }
    }

    bool handleMouse(QWaylandInputDevice* input, const QPointF& local, const QPointF&, Qt::MouseButtons buttons,
        Qt::KeyboardModifiers) override
    {
        if (local.y() >= zorvik::TitleBarHeight) {
            setMouseButtons(buttons);
            return false;
        }
        if (isLeftReleased(buttons)) {
            switch (At(local)) {
            case TButton::Close: QWindowSystemInterface::handleCloseEvent(window()); break;
            case TButton::Minimize: window()->setWindowState(Qt::WindowMinimized); break;
            case TButton::Maximize: window()->setWindowStates(window()->windowStates() ^ Qt::WindowMaximized); break;
            case TButton::None: break;
            }
        } else if (isLeftClicked(buttons) && At(local) == TButton::None) {
            startMove(input, Qt::LeftButton);
        } else if (isRightClicked(buttons)) {
            showWindowMenu(input);
        }
        setMouseButtons(buttons);
        return true;
    }

    bool handleTouch(QWaylandInputDevice* input, const QPointF& local, const QPointF&, QEventPoint::State state,
        Qt::KeyboardModifiers) override
    {
        if (local.y() >= zorvik::TitleBarHeight) return false;
        if (state == QEventPoint::Pressed && At(local) == TButton::None) startMove(input, Qt::LeftButton);
        if (state == QEventPoint::Released && At(local) == TButton::Close)
            QWindowSystemInterface::handleCloseEvent(window());
        return true;
    }

private:
    zorvik::TTitleButtons Buttons() const
    {
        const QWindow* w = window();
        const bool dialog = w->type() == Qt::Dialog || w->modality() != Qt::NonModal;
        return zorvik::TitleButtons(dialog, w->flags().testFlag(Qt::WindowMinimizeButtonHint),
            w->flags().testFlag(Qt::WindowMaximizeButtonHint), w->minimumSize() == w->maximumSize());
    }

    bool Has(TButton button) const
    {
        const zorvik::TTitleButtons buttons = Buttons();
        switch (button) {
        case TButton::Close: return buttons.Close;
        case TButton::Minimize: return buttons.Minimize;
        case TButton::Maximize: return buttons.Maximize;
        case TButton::None: break;
        }
        return false;
    }

    // From the right: close, then maximise, then minimise, each where the
    // window has it.
    QRectF Area(TButton button) const
    {
        int slot = 0;
        for (TButton before : {TButton::Close, TButton::Maximize, TButton::Minimize}) {
            if (before == button) break;
            slot += Has(before);
        }
        const qreal right = waylandWindow()->surfaceSize().width() - ButtonGap - slot * (ButtonSide + ButtonGap);
        return {right - ButtonSide, (zorvik::TitleBarHeight - ButtonSide) / 2.0, qreal(ButtonSide), qreal(ButtonSide)};
    }

    TButton At(const QPointF& point) const
    {
        for (TButton button : {TButton::Close, TButton::Maximize, TButton::Minimize})
            if (Has(button) && Area(button).contains(point)) return button;
        return TButton::None;
    }
};

} // namespace

class TGameTitleBarPlugin : public QWaylandDecorationPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QWaylandDecorationFactoryInterface_iid FILE "waylandtitlebar.json")
public:
    QWaylandAbstractDecoration* create(const QString&, const QStringList&) override { return new TTitleBar; }
};

#include "waylandtitlebar.moc"
