/*
 * Turns the desktop's title bar settings from strings into values. ButtonLayout cuts its string at
 * the first colon and reads both halves with one lambda, left before right, the halves sharing a
 * list of the buttons already placed. BarAction maps a single word.
 */
#include "window/desktop/titlebar.h"

#include <QStringList>

namespace zorvik {

TButtonLayout ButtonLayout(const QString& setting, TTitleButtons available)
{
    TButtonLayout layout;
    QList<TTitleButton> placed;
    const auto side = [&](const QString& names, bool right) {
        QList<TTitleButton> buttons;
        for (const QString& name : names.split(',', Qt::SkipEmptyParts)) {
            TTitleButton button;
            const QString word = name.trimmed();
            if (word == QLatin1String("close") && available.Close)
                button = TTitleButton::Close;
            else if (word == QLatin1String("minimize") && available.Minimize)
                button = TTitleButton::Minimize;
            else if (word == QLatin1String("maximize") && available.Maximize)
                button = TTitleButton::Maximize;
            else
                continue;
            // The list spans both sides: where the window offers both buttons,
            // "close:minimize,close" puts Close on the left and Minimize alone on the right.
            if (placed.contains(button)) continue;
            placed << button;
            buttons << button;
        }
        // Named from left to right; kept from the outer edge inwards.
        if (!right) return buttons;
        // On the right "minimize,maximize,close" becomes Close, Maximize, Minimize, since the last
        // name stands at the outer edge.
        QList<TTitleButton> inwards;
        for (auto it = buttons.crbegin(); it != buttons.crend(); ++it) inwards << *it;
        return inwards;
    };
    // Without a colon, every button goes left.
    const qsizetype colon = setting.indexOf(':');
    layout.Left = side(setting.left(colon < 0 ? setting.size() : colon), false);
    layout.Right = side(colon < 0 ? QString() : setting.mid(colon + 1), true);
    return layout;
}

TBarAction BarAction(const QString& setting)
{
    // The whole string must match, case included; unlike button names it is not trimmed.
    if (setting == QLatin1String("toggle-maximize")) return TBarAction::ToggleMaximize;
    if (setting == QLatin1String("minimize")) return TBarAction::Minimize;
    if (setting == QLatin1String("menu")) return TBarAction::Menu;
    return TBarAction::None;
}

} // namespace zorvik
