#pragma once

#include <QDialog>
#include <QMessageBox>
#include <QPointer>

#include "dialogs/dialogplacement.h"

class QKeyEvent;
class QVersionNumber;

namespace zorvik {

// What the game's dialogs share: a fixed frame with a close box only, and
// no key that closes them. Only their own buttons and the frame's close box
// end them.
class TGameDialog : public QDialog {
    Q_OBJECT

public:
    explicit TGameDialog(QWidget* owner);

    void setVisible(bool visible) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A message box of the game: a QMessageBox that hides as the dialogs do.
class TGameMessageBox : public QMessageBox {
    Q_OBJECT

public:
    using QMessageBox::QMessageBox;

    void setVisible(bool visible) override;
};

// Whether hiding a window can abort the game on `platform` of Qt `qt`. Qt's
// Wayland platform before 6.4.3 (Debian 12 has 6.4.2) frees a window's frame
// callback twice, in its event thread and in the hide, when the compositor
// reports the window's last frame in the very instant the window is hidden.
bool HideRacesFrameReport(const QString& platform, const QVersionNumber& qt);

// Where that race exists, waits until the compositor has reported the last
// frame of `window` (or no longer shows it), so that the hide that follows
// never meets the report. Elsewhere, and within such a wait, returns at once.
// Every window of the game calls it as it hides.
void AwaitShownFrame(QWidget& window);

// While a dialog or message box of the game is up, it keeps the keyboard: a
// click on the main window makes the desktop activate the main window, which
// the dialog blocks, and keys typed then would go nowhere. Whenever another
// window of the game becomes active under a modal one, the modal one is
// raised and asks to be active again. On X11 the window manager already sees
// to that from the dialog's modal state; on Wayland (Qt 6.4 and KWin 5.27
// share no word for "modal") only the game can. Calling it again does
// nothing more.
void KeepModalWindowsActive();

// Ends every modal dialog and message box that is up, as its frame's close
// box would: for a session that has to end without waiting for a person.
void EndModalWaits();

// Shows `dialog`, created owned by `owner`, modally and centred over it,
// then destroys it and brings the owner back to the front unless the owner
// was closed meanwhile. `collect` takes what the player chose while the
// dialog still exists; it is skipped should the dialog have been deleted
// meanwhile.
template <typename Dialog, typename Collect> void RunModalOver(QWidget* owner, Dialog* dialog, Collect collect)
{
    // Guarded, because an owner deletes its children should it go first.
    QPointer<QWidget> guardedOwner = owner;
    QPointer<Dialog> guardedDialog = dialog;
    if (owner) CentreOver(*dialog, *owner);
    const int result = dialog->exec();
    if (guardedDialog) collect(*guardedDialog, result);
    delete guardedDialog;
    // An owner closed meanwhile (a signal ended the session) stays closed.
    if (guardedOwner && guardedOwner->isVisible()) BringToFront(*guardedOwner);
}

} // namespace zorvik
