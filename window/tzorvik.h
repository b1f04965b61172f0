#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

#include "window/boardsurface.h"
#include "rules/highscores.h"
#include "rules/random.h"
#include "platform/settingsstore.h"
#include "rules/zorvikgame.h"
#include "dialogs/zvkopt.h"

class QTimer;

namespace Ui {
class TZorvik;
}

namespace zorvik {

// The main window: the board on the left, the control panel on the right,
// and the game it shows. Keys reach it whichever control has the focus, the
// mouse acts on the board, and a timer redraws the board now and then to wipe
// stale move hints.
class TZorvik : public QWidget, private TGameObserver {
    Q_OBJECT

public:
    // A game whose dice come from `rng` and whose lasting settings come from
    // and go to `store`; both must outlive the window.
    TZorvik(TRandomSource& rng, TSettingsStore& store, QWidget* parent = nullptr);
    ~TZorvik() override;

    // Hides as the game's dialogs do (AwaitShownFrame).
    void setVisible(bool visible) override;

    TZorvikGame& Game() { return FGame; }
    THighScores& HighScores() { return FHighScores; }
    int32_t NewRank() const { return FNewRank; }
    const TBoardSurface& Surface() const { return FBoard; }
    int32_t HintTicks() const { return FHintTicks; }

    // Redraws the whole board from the game.
    void DispBoard();

    // Keys, as the window sees them before the focused control does: the
    // typed character, and the key with the modifiers held.
    void FormKeyPress(QChar key);
    void FormKeyDown(int key, Qt::KeyboardModifiers shift);
    // Mouse, in pixels of the board area.
    void FormMouseDown(QPoint at);
    void FormMouseMove(QPoint at);
    // The window has been uncovered or restored: show the board afresh.
    void FormPaint();

    // A step in direction `d`, as its button, its keys or a press on the
    // board run it, and then the message that may end the robots' turn.
    void StepClick(TDirection d);
    void BtnTeleportClick();
    void BtnOptionClick();
    void Timer1Timer();

protected:
    // The information message at the end of a robots' turn: caption "情報",
    // the information icon and one "OK". Tests answer it themselves.
    virtual void ShowInformation(const QString& text);
    // Something went wrong with the settings file: says so, naming the file.
    virtual void ShowError(const QString& text);
    // Asks for the name of a new high score; false when the player closed
    // the dialog without OK.
    virtual bool AskName(int32_t rank, const QString& scoreText, QString* name);
    // Shows the high scores and lets the player choose a game type.
    virtual TOptResult AskOptions();
    // Registers the score of a lost game in the high-score table.
    void ScoreRecord();

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormClose();
    void SaveSettings();
    void NameNewHighScore(const QString& name);
    void LayOut();
    void ConnectControls();
    void TurnEnded(TTurnOutcome outcome);
    void DispCounters();

    void BoardChanged() override;
    void CountersChanged() override;

    std::unique_ptr<Ui::TZorvik> ui;
    TSettingsStore& FStore;
    // Read before the game exists, since the game type and the ally shape
    // the very first stage.
    TSettingsLoad FLoaded;
    TZorvikGame FGame;
    THighScores FHighScores;
    int32_t FNewRank = 99;
    // High scores entered in this session and not yet in the settings file.
    std::vector<TNewHighScore> FNewHighScores;
    // The name-entry dialog is up for the last of FNewHighScores.
    bool FNaming = false;
    bool FClosed = false;
    TBoardSurface FBoard;
    QTimer* Timer1 = nullptr;
    int32_t FHintTicks = 0;
};

} // namespace zorvik
