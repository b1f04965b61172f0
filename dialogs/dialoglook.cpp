#include "dialogs/dialoglook.h"

#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QPalette>

#include "resources/gameresources.h"

namespace zorvik {

namespace {

constexpr QPalette::ColorGroup ColourGroups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};

// The widget's colours with none of them marked as its own: what is set on
// it afterwards is all it sets, and the rest follows the desktop.
QPalette DesktopColours(const QWidget& widget)
{
    QPalette palette = widget.palette();
    palette.setResolveMask(0);
    return palette;
}

// Keeps a widget on the desktop's current button face. When the desktop's
// palette changes, Qt gives the widget the new one and says so with a
// PaletteChange; the face is then taken again. Taking it again changes
// nothing the second time round, and Qt sends no event for that.
class TButtonFace : public QObject {
public:
    explicit TButtonFace(QWidget& widget)
        : QObject(&widget)
    {
        Paint(widget);
        widget.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::PaletteChange) Paint(*static_cast<QWidget*>(watched));
        return false;
    }

private:
    static void Paint(QWidget& widget)
    {
        QPalette face = DesktopColours(widget);
        for (QPalette::ColorGroup group : ColourGroups) {
            face.setColor(group, QPalette::Window, face.color(group, QPalette::Button));
            face.setColor(group, QPalette::WindowText, face.color(group, QPalette::ButtonText));
        }
        widget.setPalette(face);
    }
};

} // namespace

void ApplyDialogLook(QDialog& dialog)
{
    UseGameFont(dialog);
    PaintButtonFace(dialog);
    dialog.setAutoFillBackground(true);
}

void UseGameFont(QWidget& window)
{
    window.setFont(GameFont());
}

void SetFontPixelSize(QWidget& widget, int pixels)
{
    QFont font = widget.font();
    font.setPixelSize(pixels);
    widget.setFont(font);
}

void PaintWhite(QWidget& widget)
{
    QPalette white = DesktopColours(widget);
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    widget.setPalette(white);
}

void PaintButtonFace(QWidget& widget)
{
    new TButtonFace(widget);
}

} // namespace zorvik
