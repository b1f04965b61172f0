#include "zvknewrec.h"

#include "ui_zvknewrec.h"

#include "dialoglook.h"
#include "dialogplacement.h"
#include "sjisnamevalidator.h"

#include <QKeyEvent>
#include <QPointer>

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
    : QDialog(owner, FixedDialogFlags), ui(std::make_unique<Ui::TRecFrm>())
{
    ui->setupUi(this);
    ApplyDialogLook(*this);
    SetFontPixelSize(*ui->MessageLbl, 15);
    SetFontPixelSize(*ui->ScoreLbl, 15);
    SetFontPixelSize(*ui->RecNameEdt, 15);
    ui->RecNameEdt->setValidator(new TSjisNameValidator(ui->RecNameEdt));

    connect(ui->OKBtn, &QPushButton::clicked, this, &TRecFrm::OKBtnClick);

    FormCreate(newRank, scoreText);
}

TRecFrm::~TRecFrm() = default;

QString TRecFrm::enteredName() const
{
    return ui->RecNameEdt->text();
}

void TRecFrm::FormCreate(int32_t newRank, const QString& scoreText)
{
    const QString praise = newRank == 1
        ? QStringLiteral("位です！　メッセージを入れてください。")
        : QStringLiteral("位に入りました。メッセージを入れてください。");
    ui->MessageLbl->setText(QStringLiteral("高得点です。") + QString::number(newRank) + praise);
    GrowToText(*ui->MessageLbl);

    ui->ScoreLbl->setText(ui->ScoreLbl->text() + scoreText + QStringLiteral("点"));
    GrowToText(*ui->ScoreLbl);
}

void TRecFrm::OKBtnClick()
{
    accept();
}

void TRecFrm::keyPressEvent(QKeyEvent* event)
{
    // Escape would reject the dialog; it is meant to do nothing here.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool RunNameEntry(QWidget* owner, int32_t newRank, const QString& scoreText, QString* name)
{
    // Guarded, because an owner deletes its children should it go first.
    QPointer<QWidget> guardedOwner = owner;
    QPointer<TRecFrm> dialog = new TRecFrm(owner, newRank, scoreText);
    if (owner)
        CentreOver(*dialog, *owner);
    // exec() reports a rejection when the dialog was deleted meanwhile.
    const bool named = dialog->exec() == QDialog::Accepted;
    if (named && name)
        *name = dialog->enteredName();
    delete dialog;
    if (guardedOwner)
        BringToFront(*guardedOwner);
    return named;
}

} // namespace zorvik
