#include "dialogs/zvkopt.h"

#include "ui_zvkopt.h"

#include "dialogs/dialoglook.h"

#include <array>

namespace zorvik {

TOptFrm::TOptFrm(QWidget* owner, const THighScores& highScores, int32_t gameType)
    : TGameDialog(owner)
    , ui(std::make_unique<Ui::TOptFrm>())
    , FHighScores(highScores)
    , FGameType(gameType)
{
    ui->setupUi(this);
    ApplyDialogLook(*this);

    // A radio button reports its selection whether the player or the
    // program made it. Re-selecting reports nothing.
    connect(ui->RadioButton1, &QRadioButton::toggled, this, &TOptFrm::RadioButtonClick);
    connect(ui->RadioButton2, &QRadioButton::toggled, this, &TOptFrm::RadioButtonClick);
    connect(ui->OKBtn, &QPushButton::clicked, this, &TOptFrm::OKBtnClick);
    connect(ui->BtnClose, &QPushButton::clicked, this, &QDialog::reject);

    FormCreate();
}

TOptFrm::~TOptFrm() = default;

void TOptFrm::FormCreate()
{
    // Any game type but 1 shows the normal game's table.
    if (FGameType == 1)
        ui->RadioButton1->setChecked(true);
    else
        ui->RadioButton2->setChecked(true);
}

void TOptFrm::FillFromTable(int32_t gameType)
{
    const THighScoreTable* table = FHighScores.TableFor(gameType);
    if (!table) return;
    const std::array<QLineEdit*, 5> scores = {ui->Top1Edt, ui->Top2Edt, ui->Top3Edt, ui->Top4Edt, ui->Top5Edt};
    const std::array<QLineEdit*, 5> names = {
        ui->Top1NameEdt, ui->Top2NameEdt, ui->Top3NameEdt, ui->Top4NameEdt, ui->Top5NameEdt};
    for (size_t rank = 0; rank < scores.size(); ++rank) scores[rank]->setText(QString::number((*table)[rank].Score));
    for (size_t rank = 0; rank < names.size(); ++rank)
        names[rank]->setText(QString::fromStdString((*table)[rank].Name));
}

void TOptFrm::RadioButtonClick(bool selected)
{
    // The button being deselected reports too, before the other one, which
    // is by then already selected; only the selected one's report counts.
    if (!selected) return;
    if (ui->RadioButton1->isChecked())
        FillFromTable(1);
    else if (ui->RadioButton2->isChecked())
        FillFromTable(2);
}

void TOptFrm::OKBtnClick()
{
    if (ui->RadioButton1->isChecked())
        FGameType = 1;
    else if (ui->RadioButton2->isChecked())
        FGameType = 2;
    // Confirming always starts afresh, even with the game type unchanged.
    FNewGameRequested = true;
    accept();
}

TOptResult RunOptions(QWidget* owner, const THighScores& highScores, int32_t gameType)
{
    auto* dialog = new TOptFrm(owner, highScores, gameType);
    dialog->FillFromTable(gameType);
    TOptResult result{false, gameType};
    RunModalOver(owner, dialog, [&result](TOptFrm& shown, int) {
        result = {shown.NewGameRequested(), shown.ChosenGameType()};
    });
    return result;
}

} // namespace zorvik
