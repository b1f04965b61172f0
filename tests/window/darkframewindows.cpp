// The game's windows under X11 as the frame test watches them: the main
// window at once, and once the desktop's look first turns dark, the scores
// dialog and a message box beside it, the way the game starts its look
// (FollowDesktopLook on the session bus the test gives). On standard output,
// one line each, once the X server has taken every request made before it:
//
//   window <name> <X window id>   a window is shown
//   look <dark|light>             the game has taken a change of the look
#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>

#include <xcb/xcb.h>

#include "rules/random.h"
#include "settingsinmemory.h"
#include "dialogs/gamedialog.h"
#include "dialogs/zvkopt.h"
#include "window/desktop/desktopsettings.h"
#include "window/desktop/desktopstyle.h"
#include "window/gamesession.h"
#include "window/tzorvik.h"

namespace {

// Waits until the X server has handled all this process asked of it.
void Sync()
{
    auto* connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

void Say(const QByteArray& line)
{
    Sync();
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void Shown(QWidget& window, const char* name)
{
    window.show();
    Say(QByteArray("window ") + name + ' ' + QByteArray::number(quint64(window.winId())));
}

} // namespace

int main(int argc, char* argv[])
{
    const bool ownLook = zorvik::PlayerChoseLook(argc, argv);
    QApplication app(argc, argv);
    if (!app.nativeInterface<QNativeInterface::QX11Application>()) return 2;
    zorvik::SetUpApplication();
    zorvik::FollowDesktopLook(ownLook);

    zorvik::TClockRandom dice;
    zorvik::TSettingsInMemory store;
    zorvik::TZorvik window(dice, store);
    Shown(window, "main");
    zorvik::TOptFrm scores(&window, zorvik::THighScores(), 1);
    zorvik::TGameMessageBox message(
        QMessageBox::Information, QStringLiteral("Zorvik 2"), QStringLiteral("dark"), QMessageBox::Ok, &window);
    const zorvik::TDesktopSettings& settings = zorvik::TDesktopSettings::Instance();
    QObject::connect(&settings, &zorvik::TDesktopSettings::Changed, &app, [&] {
        Say(settings.Look().Dark ? "look dark" : "look light");
        if (settings.Look().Dark && !scores.isVisible()) {
            Shown(scores, "scores");
            Shown(message, "message");
        }
    });
    return app.exec();
}
