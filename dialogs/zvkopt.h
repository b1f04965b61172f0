#pragma once

#include <cstdint>
#include <memory>

#include "dialogs/gamedialog.h"
#include "rules/highscores.h"

namespace Ui {
class TOptFrm;
}

namespace zorvik {

// Shows one high-score table at a time and offers the two game types. The
// radio buttons only choose which table is shown; "設定する" takes the chosen
// game type and asks for a new game, "閉じる" (or the frame's close box)
// changes nothing. Enter and Escape are not bound.
class TOptFrm : public TGameDialog {
    Q_OBJECT
public:
    TOptFrm(QWidget* owner, const THighScores& highScores, int32_t gameType);
    ~TOptFrm() override;

    // Fills the fields from the table of `gameType` when it has one, and
    // leaves them as they are otherwise.
    void FillFromTable(int32_t gameType);

    // True once "設定する" was pressed.
    bool NewGameRequested() const { return FNewGameRequested; }
    // The game type in force after the dialog: the one it was opened with
    // unless "設定する" chose 1 or 2.
    int32_t ChosenGameType() const { return FGameType; }

private:
    void FormCreate();
    // Either radio button, selected: shows the table of its game type.
    void RadioButtonClick(bool selected);
    void OKBtnClick();

    std::unique_ptr<Ui::TOptFrm> ui;
    const THighScores FHighScores;
    int32_t FGameType;
    bool FNewGameRequested = false;
};

struct TOptResult {
    bool NewGameRequested;
    int32_t GameType;
};

// Runs the whole scores-and-settings dialog over `owner`: creates it owned by
// the owner, centres it, shows it modally, destroys it and brings `owner`
// back to the front. Starting the requested new game is the caller's part.
TOptResult RunOptions(QWidget* owner, const THighScores& highScores, int32_t gameType);

} // namespace zorvik
