#include "window/desktop/desktopstyle.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <utility>

#include <xcb/xcb.h>

#include "window/desktop/desktopsettings.h"

namespace zorvik {

namespace {

const QByteArray VariantProperty = QByteArrayLiteral("_GTK_THEME_VARIANT");
const QByteArray Dark = QByteArrayLiteral("dark");

xcb_connection_t* XConnection()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

bool PlayerChoseLook(int argc, char* argv[])
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORMTHEME") || !qEnvironmentVariableIsEmpty("QT_STYLE_OVERRIDE"))
        return true;
    // Qt takes "-style fusion", "-style=fusion" and the same with "--".
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strncmp(argument, "--", 2) == 0) ++argument;
        if (std::strcmp(argument, "-style") == 0 || std::strncmp(argument, "-style=", 7) == 0) return true;
    }
    return false;
}

QPalette DarkDesktopPalette()
{
    // libadwaita's dark style: the window #222226 (window_bg_color); the
    // face of the control panel and the dialogs, which the game takes from
    // Button, #2e2e32 as GNOME's header bars and sidebars have it; fields
    // #1d1d20 (view_bg_color), a step darker than the panel they sit in;
    // white text (window_fg_color); the blue accent #3584e4
    // (accent_bg_color), #78aeed for links (accent_color). The 3D shades
    // around them are for the style's edges; disabled text is white at half
    // strength over the face, as libadwaita dims it.
    const QColor window(0x222226), face(0x2e2e32), field(0x1d1d20), text(0xffffff);
    QPalette dark(
        text, face, QColor(0x4a4a4e), QColor(0x18181b), QColor(0x28282c), text, QColor(0xff7b63), field, window);
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::Midlight, QColor(0x3a3a3e));
    dark.setColor(QPalette::Shadow, QColor(Qt::black));
    dark.setColor(QPalette::AlternateBase, face);
    dark.setColor(QPalette::Highlight, QColor(0x3584e4));
    dark.setColor(QPalette::HighlightedText, text);
    dark.setColor(QPalette::Link, QColor(0x78aeed));
    dark.setColor(QPalette::LinkVisited, QColor(0xdc8add));
    dark.setColor(QPalette::ToolTipBase, QColor(0x36363a));
    dark.setColor(QPalette::ToolTipText, text);
    dark.setColor(QPalette::PlaceholderText, QColor(0x8e8e90));
    const QColor dimmed(0x97979a);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(QPalette::Disabled, role, dimmed);
    dark.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x4a4a4e));
    return dark;
}

bool IsDarkPalette(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

TDarkPalette::TDarkPalette(const TDesktopSettings& settings, QObject* parent)
    : QObject(parent)
    , FSettings(settings)
{
    connect(&FSettings, &TDesktopSettings::Changed, this, &TDarkPalette::Follow);
    Follow();
}

void TDarkPalette::Follow()
{
    if (FSettings.Look().Dark == FDressed) return;
    if (!FDressed) {
        // Not dressed, the application's palette is the platform's.
        if (IsDarkPalette(QApplication::palette())) return;
        FDressed = true;
        QApplication::setPalette(DarkDesktopPalette());
    } else {
        FDressed = false;
        // A palette that sets no colour of its own: the application takes
        // every colour from the platform again, as it is now.
        QPalette platform = QApplication::palette();
        platform.setResolveMask(0);
        QApplication::setPalette(platform);
    }
}

TFrameVariant::TFrameVariant(QObject* parent)
    : QObject(parent)
    , FDark(IsDarkPalette(QApplication::palette()))
{
    qApp->installEventFilter(this);
    if (FDark) MarkAll();
}

bool TFrameVariant::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        // Said before the window is mapped, so the frame is dark from the
        // first; a light window never had it said.
        auto* widget = static_cast<QWidget*>(watched);
        if (FDark && widget->isWindow()) Mark(*widget);
    } else if (event->type() == QEvent::ApplicationPaletteChange && watched == qApp) {
        const bool dark = IsDarkPalette(QApplication::palette());
        if (dark != FDark) {
            FDark = dark;
            MarkAll();
        }
    }
    return false;
}

void TFrameVariant::MarkAll()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->testAttribute(Qt::WA_WState_Created)) Mark(*window);
}

void TFrameVariant::Mark(QWidget& window)
{
    xcb_connection_t* connection = XConnection();
    if (!connection || !KnowAtoms()) return;
    const auto id = xcb_window_t(window.winId());
    if (FDark)
        xcb_change_property(
            connection, XCB_PROP_MODE_REPLACE, id, FVariantAtom, FTextAtom, 8, Dark.size(), Dark.data());
    else
        xcb_delete_property(connection, id, FVariantAtom);
    xcb_flush(connection);
}

bool TFrameVariant::KnowAtoms()
{
    if (FVariantAtom && FTextAtom) return true;
    xcb_connection_t* connection = XConnection();
    // Asked for once, when a window first turns dark: a light session never
    // waits for the X server's answer.
    const xcb_intern_atom_cookie_t variantCookie =
        xcb_intern_atom(connection, 0, VariantProperty.size(), VariantProperty.data());
    const xcb_intern_atom_cookie_t textCookie = xcb_intern_atom(connection, 0, 11, "UTF8_STRING");
    for (auto [cookie, atom] : {std::pair(variantCookie, &FVariantAtom), std::pair(textCookie, &FTextAtom)}) {
        if (xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr)) {
            *atom = reply->atom;
            std::free(reply);
        }
    }
    return FVariantAtom && FTextAtom;
}

void FollowDesktopLook(bool playerChoseLook)
{
    TDesktopSettings& settings = TDesktopSettings::Instance();
    if (!playerChoseLook) new TDarkPalette(settings, qApp);
    if (XConnection()) new TFrameVariant(qApp);
    settings.Start();
}

} // namespace zorvik
