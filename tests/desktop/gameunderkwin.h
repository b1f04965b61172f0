#pragma once

#include <QHash>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include "kwinsession.h"

// The real game, a copy in a folder of its own, started as a client of the
// KWin the test runs under and seen through the game probe
// (tests/support/gameprobe.cpp) and through KWin.
class TGameUnderKwin {
public:
    explicit TGameUnderKwin(kwintesting::TKwinSession& kwin);
    ~TGameUnderKwin();

    // Starts the game with `settings` as its Zorvik.ini on Qt's Wayland
    // platform (an empty `platform`: Qt chooses, as in a Plasma session) and
    // waits until KWin shows its main window active. Empty when all went
    // well, else what went wrong.
    QString Start(const QByteArray& settings, const QString& platform = QStringLiteral("wayland"));

    // The main window as KWin had it when it came up.
    const kwintesting::TKwinWindow& Main() const { return FMain; }
    // The middle of a control of the main window, on the screen.
    QPoint ControlCentre(const QString& name) const;
    // The text a control of the main window showed at the first paint.
    QString ControlText(const QString& name) const;
    // The main window as the game drew it at the first paint, one image
    // pixel per device pixel.
    QImage Drawn() const;

    // Waits for a window of the game's other than the main window whose
    // caption contains `caption`, until KWin has made it active (as it does
    // with a dialog that comes up) and the game has taken the keyboard into
    // it, so that keys typed next reach its fields.
    std::optional<kwintesting::TKwinWindow> WaitForDialog(const QString& caption);
    // Whether the game, as it last said (the probe's ZORVIK_PROBE_FOCUS), has
    // the keyboard in a window whose title contains `caption`. KWin makes a
    // window active first; the game takes the keyboard into it once it has
    // handled that, and until then keys reach a fresh dialog itself rather
    // than its first field.
    bool HasFocus(const QString& caption) const;
    // Waits until no window's caption contains `caption`.
    bool WaitUntilGone(const QString& caption);

    // The game-over message, reached by the probe's play after a click on
    // the legend (input of the test's own, as the probe asks), once KWin has
    // made it active and the game has taken the keyboard into it.
    std::optional<kwintesting::TKwinWindow> PlayToGameOver();

    // Ends the game with SIGTERM; true when it ended cleanly.
    bool Close();
    // The settings file as the game left it.
    QByteArray Settings() const;

    QString Output();

private:
    // The window the game last took the keyboard into, as the probe wrote
    // it: its number, a tab, its title.
    QByteArray Focus() const;

    kwintesting::TKwinSession& FKwin;
    QTemporaryDir FDir;
    QProcess FProcess;
    kwintesting::TKwinWindow FMain;
    struct TControl {
        QRect Place;
        QString Text;
    };
    QHash<QString, TControl> FControls;
};

// A settings file whose high scores any game beats.
QByteArray LowHighScores();
