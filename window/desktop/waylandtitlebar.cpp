// The game's own window frame under Qt's Wayland platform (Qt 6.8 and
// later). GNOME Shell leaves the frame to each program there, and Qt's own
// frames do not suit the game at a fractional scale: their heights and
// borders are not whole device pixels at 125, 150 or 175 %, so Qt cuts the
// last row of the window and the compositor resamples it, and they look
// like no GNOME window. This one is drawn as GNOME's programs draw theirs
// (framepainter.cpp), in the desktop's light or dark style, with the
// buttons and title-bar clicks the desktop sets (desktopsettings.h). It is
// linked into the game as a static plugin and chosen by its key, "zorvik",
// in QT_WAYLAND_DECORATION (desktopplatform.cpp).
//
// Qt's interface for frames is private to Qt, so this file is built only
// against the very Qt it runs with (Debian: qt6-base-private-dev).
#include <QtWaylandClient/private/qwaylandabstractdecoration_p.h>
#include <QtWaylandClient/private/qwaylanddecorationplugin_p.h>
#include <QtWaylandClient/private/qwaylanddisplay_p.h>
#include <QtWaylandClient/private/qwaylandinputdevice_p.h>
#include <QtWaylandClient/private/qwaylandwindow_p.h>
#include <qpa/qwindowsysteminterface.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QStyleHints>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <wayland-client-protocol.h>

#include <utility>

#include "window/desktop/desktopsettings.h"
#include "window/desktop/framepainter.h"
#include "window/desktop/titlebar.h"

using namespace QtWaylandClient;

namespace {

using zorvik::TTitleButton;

class TGameFrame : public QWaylandAbstractDecoration {
public:
    TGameFrame()
    {
        // Qt tells a frame that its window gained or lost the keyboard only
        // by marking it for a repaint, which waits for the window's next
        // one; and Qt's own account of it (QWindow::isActive) follows
        // later still. The frame reads the compositor's word and shows it
        // at once.
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] { RepaintIfChanged(); });
        connect(&zorvik::TDesktopSettings::Instance(), &zorvik::TDesktopSettings::Changed, this,
            [this] { RepaintIfChanged(); });
        m_leaveWatch.setInterval(100);
        connect(&m_leaveWatch, &QTimer::timeout, this, [this] { WatchLeave(); });
        m_liftWatch.setInterval(20);
        connect(&m_liftWatch, &QTimer::timeout, this, [this] { WatchLift(); });
    }

    QMargins margins(MarginsType type) const override
    {
        switch (type) {
        case Full: return zorvik::FrameMargins;
        case ShadowsOnly: return zorvik::ShadowMargins;
        case ShadowsExcluded: return zorvik::FrameMargins - zorvik::ShadowMargins;
        }
        return zorvik::FrameMargins;
    }

    void paint(QPaintDevice* device) override
    {
        const zorvik::TFrameState state = State();
        QPainter painter(device);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(state.Surface)), m_painter.Frame(state));
        m_painted = state;
        // The shadow is the frame's, not the window's: presses there go to
        // whatever is under it, as with GNOME's own windows.
        if (wl_surface* surface = waylandWindow()->wlSurface()) {
            wl_region* region =
                waylandWindow()->display()->createRegion(QRegion(zorvik::WindowArea(state.Surface).toRect()));
            wl_surface_set_input_region(surface, region);
            wl_region_destroy(region);
        }
    }

    bool handleMouse(QWaylandInputDevice* input, const QPointF& local, const QPointF&, Qt::MouseButtons buttons,
        Qt::KeyboardModifiers) override
    {
        m_input = input;
        const zorvik::TFrameState state = State();
        if (!zorvik::TitleBarArea(state.Surface).contains(local)) {
            Hover(std::nullopt);
            const bool inShadow = !zorvik::WindowArea(state.Surface).contains(local);
            setMouseButtons(buttons);
            return inShadow;
        }
        const std::optional<TTitleButton> under = zorvik::ButtonAt(state, local);
        Hover(under);
        if (isLeftClicked(buttons)) {
            if (under) {
                Press(under);
            } else if (DoubleClicked(local)) {
                Act(zorvik::BarAction(zorvik::TDesktopSettings::Instance().Look().DoubleClick), input);
            } else {
                startMove(input, Qt::LeftButton);
            }
        } else if (isLeftReleased(buttons)) {
            if (m_pressed && m_pressed == under) Click(*m_pressed);
            Press(std::nullopt);
        } else if (isRightClicked(buttons)) {
            Act(zorvik::BarAction(zorvik::TDesktopSettings::Instance().Look().RightClick), input);
        } else if (buttons.testFlag(Qt::MiddleButton) && !m_buttons.testFlag(Qt::MiddleButton)) {
            Act(zorvik::BarAction(zorvik::TDesktopSettings::Instance().Look().MiddleClick), input);
        }
        m_buttons = buttons;
        setMouseButtons(buttons);
        return true;
    }

    // A tap on a button is a click: the finger down on it and up again
    // without leaving it. Qt hands a frame the finger's last lift only
    // after it has let go of the window (its touch focus), so a frame that
    // waits for it never hears of it; the frame watches for the finger to
    // go instead.
    bool handleTouch(QWaylandInputDevice* input, const QPointF& local, const QPointF&, QEventPoint::State state,
        Qt::KeyboardModifiers) override
    {
        const zorvik::TFrameState frame = State();
        bool taken = m_touchInFrame;
        switch (state) {
        case QEventPoint::Pressed:
            m_touchInFrame = taken = zorvik::TitleBarArea(frame.Surface).contains(local);
            if (!taken) break;
            m_touchInput = input;
            m_touchButton = zorvik::ButtonAt(frame, local);
            if (m_touchButton) {
                Press(m_touchButton);
                m_liftWatch.start();
            } else {
                startMove(input, Qt::LeftButton);
            }
            break;
        case QEventPoint::Updated:
            // A finger that slides off the button lets it go, as a pointer
            // released elsewhere does.
            if (m_touchButton && zorvik::ButtonAt(frame, local) != m_touchButton) EndTap(false);
            break;
        case QEventPoint::Released:
            EndTap(true);
            m_touchInFrame = false;
            break;
        default: break;
        }
        if (taken) TakeTouchFrame(input);
        return taken;
    }

private:
    zorvik::TTitleButtons Offered() const
    {
        const QWindow* w = window();
        const bool dialog = w->type() == Qt::Dialog || w->modality() != Qt::NonModal || w->transientParent();
        return zorvik::TitleButtons(dialog, w->flags().testFlag(Qt::WindowMinimizeButtonHint),
            w->flags().testFlag(Qt::WindowMaximizeButtonHint), w->minimumSize() == w->maximumSize());
    }

    zorvik::TFrameState State() const
    {
        const zorvik::TDesktopLook& look = zorvik::TDesktopSettings::Instance().Look();
        zorvik::TFrameState state;
        state.Surface = waylandWindow()->surfaceSize();
        state.Scale = waylandWindow()->scale();
        state.Active = waylandWindow()->isActive();
        state.Dark = look.Dark;
        state.TightShadow = look.ShellMajor >= 49;
        state.Title = window()->title();
        state.TitleFont = zorvik::TitleFont(look.TitleFont, look.InterfaceFont);
        state.Buttons = zorvik::ButtonLayout(look.ButtonLayout, Offered());
        state.Hovered = m_hovered;
        state.Pressed = m_pressed;
        return state;
    }

    // Marks the frame for a repaint and has the window flush it: a change
    // of the frame alone gives Qt nothing to repaint in the window.
    void Repaint()
    {
        update();
        if (!window()->isVisible()) return;
        QWidget* widget = QWidget::find(window()->winId());
        if (!widget) return window()->requestUpdate();
        // One pixel of whatever is on top there; a window's own pixel under
        // its children would give Qt nothing to paint.
        QWidget* top = widget->childAt(0, 0);
        if (!top) top = widget;
        top->update(QRect(top->mapFrom(widget, QPoint(0, 0)), QSize(1, 1)));
    }

    void RepaintIfChanged()
    {
        if (m_painted != State()) Repaint();
    }

    // Qt tells a frame nothing when the pointer leaves the window from the
    // title bar; while a button shows the pointer over it, the frame looks
    // where the pointer is.
    void Hover(std::optional<TTitleButton> button)
    {
        if (m_hovered == button) return;
        m_hovered = button;
        if (button)
            m_leaveWatch.start();
        else
            m_leaveWatch.stop();
        Repaint();
    }

    // Qt keeps the touch points of a frame the frame has taken, where it
    // drops those it has handed to the window: a press held so stays
    // pressed for good (a second one for the same finger comes with its
    // lift), and Qt never sees the finger go. The frame drops them itself.
    static void TakeTouchFrame(QWaylandInputDevice* input)
    {
        if (QWaylandInputDevice::Touch* touch = input->touch()) touch->mPendingTouchPoints.clear();
    }

    void EndTap(bool lifted)
    {
        m_liftWatch.stop();
        const std::optional<TTitleButton> tapped = std::exchange(m_touchButton, std::nullopt);
        Press(std::nullopt);
        if (lifted && tapped) Click(*tapped);
    }

    void WatchLift()
    {
        if (!m_touchInput || m_touchInput->touchFocus() != waylandWindow()) {
            m_touchInFrame = false;
            EndTap(true);
        }
    }

    void WatchLeave()
    {
        if (!m_input || m_input->pointerFocus() != waylandWindow()) Hover(std::nullopt);
    }

    void Press(std::optional<TTitleButton> button)
    {
        if (m_pressed == button) return;
        m_pressed = button;
        Repaint();
    }

    void Click(TTitleButton button)
    {
        switch (button) {
        case TTitleButton::Close: QWindowSystemInterface::handleCloseEvent(window()); break;
        case TTitleButton::Minimize: window()->setWindowState(Qt::WindowMinimized); break;
        case TTitleButton::Maximize: window()->setWindowStates(window()->windowStates() ^ Qt::WindowMaximized); break;
        }
    }

    // What the desktop has a click on the bar do; only what the window
    // offers.
    void Act(zorvik::TBarAction action, QWaylandInputDevice* input)
    {
        const zorvik::TTitleButtons offered = Offered();
        switch (action) {
        case zorvik::TBarAction::ToggleMaximize:
            if (offered.Maximize) Click(TTitleButton::Maximize);
            break;
        case zorvik::TBarAction::Minimize:
            if (offered.Minimize) Click(TTitleButton::Minimize);
            break;
        case zorvik::TBarAction::Menu: showWindowMenu(input); break;
        case zorvik::TBarAction::None: break;
        }
    }

    // A second press on the bar, soon enough after the first and close to
    // it, as the desktop counts double clicks.
    bool DoubleClicked(QPointF at)
    {
        const QStyleHints* hints = QGuiApplication::styleHints();
        const bool twice = m_lastPress.isValid() && m_lastPress.elapsed() < hints->mouseDoubleClickInterval()
            && (at - m_lastPressAt).manhattanLength() <= hints->mouseDoubleClickDistance();
        if (twice) {
            m_lastPress.invalidate();
        } else {
            m_lastPress.start();
            m_lastPressAt = at;
        }
        return twice;
    }

    zorvik::TFramePainter m_painter;
    std::optional<zorvik::TFrameState> m_painted;
    std::optional<TTitleButton> m_hovered;
    std::optional<TTitleButton> m_pressed;
    std::optional<TTitleButton> m_touchButton;
    bool m_touchInFrame = false;
    QPointer<QWaylandInputDevice> m_touchInput;
    QTimer m_liftWatch;
    Qt::MouseButtons m_buttons;
    QElapsedTimer m_lastPress;
    QPointer<QWaylandInputDevice> m_input;
    QTimer m_leaveWatch;
    QPointF m_lastPressAt;
};

} // namespace

class TGameTitleBarPlugin : public QWaylandDecorationPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QWaylandDecorationFactoryInterface_iid FILE "waylandtitlebar.json")
public:
    QWaylandAbstractDecoration* create(const QString&, const QStringList&) override { return new TGameFrame; }
};

#include "waylandtitlebar.moc"
