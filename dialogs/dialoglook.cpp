#include "dialoglook.h"

#include <QDialog>
#include <QFont>
#include <QPalette>

namespace zorvik {

void ApplyDialogLook(QDialog& dialog)
{
    SetFontPixelSize(dialog, 12);
    QPalette palette = dialog.palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    dialog.setPalette(palette);
    dialog.setAutoFillBackground(true);
}

void SetFontPixelSize(QWidget& widget, int pixels)
{
    QFont font = widget.font();
    font.setPixelSize(pixels);
    widget.setFont(font);
}

} // namespace zorvik
