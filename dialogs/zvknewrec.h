#pragma once

#include <QString>

#include <cstdint>
#include <memory>

#include "dialogs/gamedialog.h"

namespace Ui {
class TRecFrm;
}

namespace zorvik {

// Tells the player the score and rank of a new high score and asks for a
// name to go with it. Only OK hands the name back; any other way of closing
// leaves the entry nameless. Enter and Escape are deliberately not bound, so
// a key still held from the game cannot throw the dialog away.
class TRecFrm : public TGameDialog {
    Q_OBJECT
public:
    // `newRank` is the rank 1 … 5 the score has just taken; `scoreText` is
    // the score as the score counter shows it.
    TRecFrm(QWidget* owner, int32_t newRank, const QString& scoreText);
    ~TRecFrm() override;

    // The name as typed, without any trimming.
    QString EnteredName() const;

private:
    void FormCreate(int32_t newRank, const QString& scoreText);

    std::unique_ptr<Ui::TRecFrm> ui;
};

// Runs the whole name entry over `owner`: creates the dialog owned by it,
// centres it, shows it modally, destroys it and brings `owner` back to the
// front. Returns true and sets `*name` only when the player pressed OK.
bool RunNameEntry(QWidget* owner, int32_t newRank, const QString& scoreText, QString* name);

} // namespace zorvik
