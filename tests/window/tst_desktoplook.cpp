#include <QAbstractButton>
#include <QDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <functional>

#include "boardpicture.h"
#include "dialogdriver.h"
#include "resources/gameresources.h"
#include "textcontrast.h"
#include "windowtesting.h"
#include "dialogs/zvknewrec.h"
#include "dialogs/zvkopt.h"

using namespace windowtesting;

namespace {

// A dark desktop as a platform theme hands it over: light text on dark
// windows, buttons and fields, grey text on disabled controls.
QPalette DarkDesktop()
{
    QPalette dark(QColor(0xffffff), QColor(0x424245), QColor(0x979797), QColor(0x302f2e), QColor(0x4a4947),
        QColor(0xffffff), QColor(0xffffff), QColor(0x3d3d3d), QColor(0x222020));
    dark.setColor(QPalette::ButtonText, QColor(0xffffff));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(QPalette::Disabled, role, QColor(0x808080));
    return dark;
}

// Up at once: the main window, both dialogs (a name typed into the name
// entry, the table filled in the other) and an information message, which
// waits for its OK while `check` looks at all four. `change` is what the
// desktop does, before the windows exist or once they are up. False when
// the windows or the message never came up.
bool OnEveryWindow(
    const std::function<void()>& change, bool beforeTheWindows, const std::function<void(QWidget& window)>& check)
{
    if (beforeTheWindows) change();
    TWindowFixture f;
    f.Window.FRealMessages = true;
    if (!f.ShowInTheMiddle()) return false;
    zorvik::TRecFrm name(&f.Window, 2, QStringLiteral("20100"));
    TypeText(name.findChild<QLineEdit*>(QStringLiteral("RecNameEdt")), QStringLiteral("ボク"));
    zorvik::TOptFrm scores(&f.Window, zorvik::THighScores(), 2);
    scores.FillFromTable(2);
    for (QWidget* dialog : {static_cast<QWidget*>(&name), static_cast<QWidget*>(&scores)}) {
        dialog->show();
        if (!QTest::qWaitForWindowExposed(dialog)) return false;
    }
    if (!beforeTheWindows) {
        change();
        // Qt hands a new palette or font on to the windows in posted events.
        QCoreApplication::sendPostedEvents();
    }

    // A teleport next to a robot: the player is stuck and told so.
    picture::Lay(f.Window.Game(), 1, {"..R"});
    f.Window.Game().Arrange().SetCell(MiddleCell, zorvik::stYou);
    f.Window.Game().Arrange().BeginStageHere();
    f.Window.Game().Arrange().SetTeleports(2);
    f.Dice.ScriptCell(1);
    bool messageSeen = false;
    WhenModal<QMessageBox>([&](QMessageBox* message) {
        messageSeen = true;
        for (QWidget* window : {static_cast<QWidget*>(&f.Window), static_cast<QWidget*>(&name),
                 static_cast<QWidget*>(&scores), static_cast<QWidget*>(message)})
            check(*window);
        message->button(QMessageBox::Ok)->click();
    });
    f.Window.BtnTeleportClick();
    return messageSeen;
}

// What wears the desktop's button face in a window of the game: the main
// window's control panel, a dialog as a whole.
QWidget* ButtonFaceOf(QWidget& window)
{
    if (qobject_cast<zorvik::TZorvik*>(&window)) return window.findChild<QWidget*>(QStringLiteral("Panel1"));
    if (qobject_cast<QDialog*>(&window) && !qobject_cast<QMessageBox*>(&window)) return &window;
    return nullptr;
}

// The face and its text in the desktop's button colours, in every state.
bool WearsButtonFace(const QWidget& widget, const QPalette& desktop)
{
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        if (widget.palette().color(group, QPalette::Window) != desktop.color(group, QPalette::Button)
            || widget.palette().color(group, QPalette::WindowText) != desktop.color(group, QPalette::ButtonText))
            return false;
    return true;
}

QString NameOf(const QWidget& control)
{
    return control.window()->metaObject()->className() + QStringLiteral(" ")
        + (control.objectName().isEmpty() ? control.property("text").toString() : control.objectName());
}

// The room a control gives its text: a label its contents, a button what its
// frame and indicator leave.
QRect TextRoom(QWidget& control)
{
    auto* button = qobject_cast<QAbstractButton*>(&control);
    if (!button) return control.contentsRect();
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QStyle::SubElement contents =
        qobject_cast<QRadioButton*>(button) ? QStyle::SE_RadioButtonContents : QStyle::SE_PushButtonContents;
    return button->style()->subElementRect(contents, &option, button);
}

// The controls drawn larger than the windows' 12 pixels: the name entry's
// message, score and name field.
int DesignedPixels(const QWidget& control)
{
    const QStringList larger = {QStringLiteral("MessageLbl"), QStringLiteral("ScoreLbl"), QStringLiteral("RecNameEdt")};
    return larger.contains(control.objectName()) ? 15 : 12;
}

} // namespace

// What a desktop brings that the game did not ask for: a dark palette, and a
// font of its own for the whole application. Neither may cost a text its
// readability or its room.
class TestDesktopLook : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void textsStandOut_data();
    void textsStandOut();
    void controlsKeepGameFace_data();
    void controlsKeepGameFace();

private:
    QPalette FDesktopPalette;
    QFont FDesktopFont;
};

void TestDesktopLook::initTestCase()
{
    FDesktopPalette = QApplication::palette();
    FDesktopFont = QApplication::font();
}

void TestDesktopLook::cleanup()
{
    QApplication::setPalette(FDesktopPalette);
    QApplication::setFont(FDesktopFont);
    QCoreApplication::sendPostedEvents();
}

void TestDesktopLook::textsStandOut_data()
{
    QTest::addColumn<QPalette>("desktop");
    QTest::addColumn<bool>("beforeTheWindows");

    QTest::newRow("light desktop") << QApplication::palette() << true;
    QTest::newRow("dark desktop from the start") << DarkDesktop() << true;
    QTest::newRow("desktop turns dark while the windows are up") << DarkDesktop() << false;
}

// Every text of every window, as drawn, against what is drawn behind it:
// at least 4.5 : 1. A disabled control's grey is left out; it is meant to
// recede. The control panel and the dialogs wear the desktop's button face
// with its button text, as the desktop has them now.
void TestDesktopLook::textsStandOut()
{
    QFETCH(QPalette, desktop);
    QFETCH(bool, beforeTheWindows);

    QStringList measured;
    QStringList faint;
    QStringList faces;
    const bool up = OnEveryWindow([&desktop] { QApplication::setPalette(desktop); }, beforeTheWindows,
        [&](QWidget& window) {
            if (QWidget* face = ButtonFaceOf(window)) {
                faces += NameOf(*face);
                if (!WearsButtonFace(*face, desktop)) faint += NameOf(*face) + QStringLiteral(" off the button face");
            }
            for (QWidget* control : TextControls(window)) {
                if (!control->isEnabled()) continue;
                const double contrast = testing::TextContrast(*control);
                measured += NameOf(*control);
                if (contrast < 4.5) faint += QStringLiteral("%1 %2 : 1").arg(NameOf(*control)).arg(contrast, 0, 'f', 2);
            }
        });
    QVERIFY(up);

    QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QStringLiteral(", "))));
    for (const char* face : {"zorvik::TZorvik Panel1", "zorvik::TRecFrm TRecFrm", "zorvik::TOptFrm TOptFrm"})
        QVERIFY2(faces.contains(QLatin1String(face)), face);
    for (const char* control : {"zorvik::TZorvik Label7", "zorvik::TZorvik Label3", "zorvik::TZorvik BtnTeleport",
             "zorvik::TZorvik EditRest", "zorvik::TRecFrm MessageLbl", "zorvik::TRecFrm RecNameEdt",
             "zorvik::TOptFrm RadioButton1", "zorvik::TOptFrm Top1Edt", "zorvik::TGameMessageBox qt_msgbox_label"})
        QVERIFY2(measured.contains(QLatin1String(control)), control);
}

void TestDesktopLook::controlsKeepGameFace_data()
{
    QTest::addColumn<QFont>("desktop");
    QTest::addColumn<bool>("beforeTheWindows");

    QFont larger = QApplication::font();
    larger.setPointSize(14);
    const QFont otherFamily(QStringLiteral("DejaVu Serif"), 12);
    QTest::newRow("larger font while the windows are up") << larger << false;
    QTest::newRow("another family while the windows are up") << otherFamily << false;
    QTest::newRow("larger font from the start") << larger << true;
}

// Every control keeps the game's face at its designed size, and every
// label's and button's text fits in the room the control gives it.
void TestDesktopLook::controlsKeepGameFace()
{
    QFETCH(QFont, desktop);
    QFETCH(bool, beforeTheWindows);

    const QString gameFace = QFontInfo(zorvik::GameFont()).family();
    QStringList checked;
    QStringList faults;
    const bool up = OnEveryWindow([&desktop] { QApplication::setFont(desktop); }, beforeTheWindows,
        [&](QWidget& window) {
            for (QWidget* control : TextControls(window)) {
                const QFontInfo face(control->font());
                const QString name = NameOf(*control);
                checked += name;
                if (face.family() != gameFace || face.pixelSize() != DesignedPixels(*control))
                    faults += QStringLiteral("%1 in %2 %3 px").arg(name, face.family()).arg(face.pixelSize());
                if (qobject_cast<QLineEdit*>(control)) continue;
                const QString text = control->property("text").toString();
                const QFontMetrics metrics(control->font());
                const QRect room = TextRoom(*control);
                // The width the text takes up, and the height of its ink.
                const QSize size(metrics.horizontalAdvance(text), metrics.tightBoundingRect(text).height());
                if (size.width() > room.width() || size.height() > room.height())
                    faults += QStringLiteral("%1 cut: %2 × %3 in %4 × %5")
                                  .arg(name)
                                  .arg(size.width())
                                  .arg(size.height())
                                  .arg(room.width())
                                  .arg(room.height());
            }
        });
    QVERIFY(up);
    QVERIFY(QFontInfo(desktop).family() != gameFace || QFontInfo(desktop).pixelSize() != 12);

    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral(", "))));
    for (const char* control : {"zorvik::TZorvik Label4", "zorvik::TZorvik Label2", "zorvik::TZorvik BtnNewGame",
             "zorvik::TRecFrm ScoreLbl", "zorvik::TRecFrm OKBtn", "zorvik::TOptFrm Label1",
             "zorvik::TOptFrm RadioButton2", "zorvik::TGameMessageBox qt_msgbox_label"})
        QVERIFY2(checked.contains(QLatin1String(control)), control);
}

ZORVIK_WINDOW_TEST_MAIN(TestDesktopLook)
#include "tst_desktoplook.moc"
