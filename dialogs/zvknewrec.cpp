#include "dialogs/zvknewrec.h"

#include "ui_zvknewrec.h"

#include "dialogs/dialoglook.h"
#include "dialogs/sjisnamevalidator.h"

#include <QToolTip>

#include <algorithm>

namespace zorvik {

namespace {

// The labels keep their place and height and widen as far as their text
// needs; a short text keeps the designed width.
void GrowToText(QLabel& label)
{
    label.resize(std::max(label.width(), label.sizeHint().width()), label.height());
}

} // namespace

TRecFrm::TRecFrm(QWidget* owner, int32_t newRank, const QString& scoreText)
    : TGameDialog(owner)
    , ui(std::make_unique<Ui::TRecFrm>())
{
    ui->setupUi(this);
    ApplyDialogLook(*this);
    SetFontPixelSize(*ui->MessageLbl, 15);
    SetFontPixelSize(*ui->ScoreLbl, 15);
    SetFontPixelSize(*ui->RecNameEdt, 15);
    auto* validator = new TSjisNameValidator(ui->RecNameEdt);
    ui->RecNameEdt->setValidator(validator);
    // Said at the field and gone again by itself, so the dialog keeps its
    // layout and the player keeps typing.
    connect(validator, &TSjisNameValidator::Dropped, this, [this](const QString& characters) {
        QLineEdit* edit = ui->RecNameEdt;
        QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())),
            QStringLiteral("記録できない文字を省きました：") + characters, edit);
    });

    // Only OK hands the name over: the caller takes it once the dialog has
    // been accepted.
    connect(ui->OKBtn, &QPushButton::clicked, this, &QDialog::accept);

    FormCreate(newRank, scoreText);
}

TRecFrm::~TRecFrm() = default;

QString TRecFrm::EnteredName() const
{
    return ui->RecNameEdt->text();
}

void TRecFrm::FormCreate(int32_t newRank, const QString& scoreText)
{
    const QString praise = newRank == 1 ? QStringLiteral("位です！　メッセージを入れてください。")
                                        : QStringLiteral("位に入りました。メッセージを入れてください。");
    ui->MessageLbl->setText(QStringLiteral("高得点です。") + QString::number(newRank) + praise);
    GrowToText(*ui->MessageLbl);

    ui->ScoreLbl->setText(ui->ScoreLbl->text() + scoreText + QStringLiteral("点"));
    GrowToText(*ui->ScoreLbl);
}

bool RunNameEntry(QWidget* owner, int32_t newRank, const QString& scoreText, QString* name)
{
    bool named = false;
    RunModalOver(owner, new TRecFrm(owner, newRank, scoreText), [&](TRecFrm& dialog, int result) {
        named = result == QDialog::Accepted;
        if (named && name) *name = dialog.EnteredName();
    });
    return named;
}

} // namespace zorvik
