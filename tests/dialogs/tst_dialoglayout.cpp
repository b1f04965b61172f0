/*
 * Builds each dialog afresh, with no owner, and holds it against literal tables: window frame,
 * child geometry and fonts, tab order, and its deafness to Enter and Escape. The centring
 * arithmetic is tested apart, on bare rectangles with no window. Each test function runs once per
 * row that its _data partner adds, and a row names dialogs and controls by string, so these tests
 * depend on the widgets' object names. A dialog lives for one row only, so no row can disturb the
 * next.
 */
#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "testmain.h"

#include <memory>

#include "dialogdriver.h"
#include "dialogs/dialogplacement.h"
#include "dialogs/zvknewrec.h"
#include "dialogs/zvkopt.h"

namespace {

// The caller owns the result, and it goes away with the test function's scope. Whatever string is
// not "TRecFrm" gets the TOptFrm, so a third dialog would need its own branch before the last
// return.
std::unique_ptr<QDialog> MakeDialog(const QString& which)
{
    // Rank 2 and this score end up in the two label texts, whose widths follow the text. The
    // control rows therefore fix only a minimum width for those labels.
    if (which == QLatin1String("TRecFrm"))
        return std::make_unique<zorvik::TRecFrm>(nullptr, 2, QStringLiteral("20100"));
    // With game type 2 the dialog opens with RadioButton2 checked, on freshly constructed tables.
    return std::make_unique<zorvik::TOptFrm>(nullptr, zorvik::THighScores(), 2);
}

// The family name is spelt with full-width letters and compared as an exact string.
// QFont::family() gives the requested family, not the one the system substitutes, so the checks
// hold on a machine without this font.
const QString Gothic = QStringLiteral("ＭＳ Ｐゴシック");

} // namespace

// Qt Test finds these slots by name: for a slot X it first runs X_data, if there is one, then X
// once per row. A renamed test must keep its _data partner in step.
class TestDialogLayout : public QObject {
    Q_OBJECT
private slots:
    void frame_data();
    void frame();
    void controls_data();
    void controls();
    void tabOrder_data();
    void tabOrder();
    void centring_data();
    void centring();
    void keysDoNothing_data();
    void keysDoNothing();
};

// The values streamed into a row must follow the order and the types of the columns added above
// it. A plain string literal is stored as a QString, which is why literals suit the QString
// columns.
void TestDialogLayout::frame_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QString>("caption");

    QTest::newRow("name entry") << "TRecFrm" << QSize(411, 154) << "Zorvik - スコア登録";
    QTest::newRow("scores and settings") << "TOptFrm" << QSize(370, 267) << "Zorvik - ハイスコア／設定";
}

void TestDialogLayout::frame()
{
    QFETCH(QString, dialog);
    QFETCH(QSize, client);
    QFETCH(QString, caption);

    const auto window = MakeDialog(dialog);
    // The size is read before the window is ever shown, so the constructor itself has to set it.
    // Minimum and maximum equal to that same size make the window impossible to resize.
    QCOMPARE(window->size(), client);
    QCOMPARE(window->minimumSize(), client);
    QCOMPARE(window->maximumSize(), client);
    QCOMPARE(window->windowTitle(), caption);
    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(window->font().family(), Gothic);
    // pixelSize() is -1 for a font set in points, so this also pins that the font is given in
    // pixels and does not scale with the screen's DPI.
    QCOMPARE(window->font().pixelSize(), 12);
    // The window background has to be the same colour as a button's face, whatever the palette in
    // use.
    QCOMPARE(window->palette().color(QPalette::Window), window->palette().color(QPalette::Button));
}

void TestDialogLayout::controls_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<bool>("growsWithText");
    QTest::addColumn<int>("fontPixels");

    // For rows with growsWithText true, the rectangle's width is a lower limit, while the corner
    // and the height stay exact.
    QTest::newRow("TRecFrm MessageLbl") << "TRecFrm"
                                        << "MessageLbl" << QRect(8, 8, 83, 15) << true << 15;
    QTest::newRow("TRecFrm ScoreLbl") << "TRecFrm"
                                      << "ScoreLbl" << QRect(16, 52, 48, 15) << true << 15;
    QTest::newRow("TRecFrm RecNameEdt") << "TRecFrm"
                                        << "RecNameEdt" << QRect(184, 48, 201, 23) << false << 15;
    QTest::newRow("TRecFrm OKBtn") << "TRecFrm"
                                   << "OKBtn" << QRect(168, 112, 89, 25) << false << 12;

    // The table's rows are 24 pixels apart. Rank 3 gives top = 16 + 24 * 2 = 64, so its fields
    // start at y 64 and its label at 68: the extra 4 centres a 12-pixel label beside a 20-pixel
    // field.
    for (int rank = 1; rank <= 5; ++rank) {
        const int top = 16 + 24 * (rank - 1);
        const QByteArray label = "Label" + QByteArray::number(rank);
        const QByteArray score = "Top" + QByteArray::number(rank) + "Edt";
        const QByteArray name = "Top" + QByteArray::number(rank) + "NameEdt";
        // The names are built as QByteArray because newRow() takes a const char*, then turned into
        // QString explicitly so that the value matches the column's type.
        QTest::newRow("TOptFrm " + label) << "TOptFrm" << QString(label) << QRect(8, top + 4, 20, 12) << false << 12;
        QTest::newRow("TOptFrm " + score) << "TOptFrm" << QString(score) << QRect(48, top, 121, 20) << false << 12;
        QTest::newRow("TOptFrm " + name) << "TOptFrm" << QString(name) << QRect(184, top, 170, 20) << false << 12;
    }
    QTest::newRow("TOptFrm Panel1") << "TOptFrm"
                                    << "Panel1" << QRect(8, 152, 353, 57) << false << 12;
    // geometry() is relative to the parent widget, not to the window, so the radio button rows
    // hold only while those buttons keep their parent.
    QTest::newRow("TOptFrm RadioButton1") << "TOptFrm"
                                          << "RadioButton1" << QRect(16, 8, 281, 17) << false << 12;
    QTest::newRow("TOptFrm RadioButton2") << "TOptFrm"
                                          << "RadioButton2" << QRect(16, 32, 281, 17) << false << 12;
    QTest::newRow("TOptFrm OKBtn") << "TOptFrm"
                                   << "OKBtn" << QRect(80, 232, 75, 25) << false << 12;
    QTest::newRow("TOptFrm BtnClose") << "TOptFrm"
                                      << "BtnClose" << QRect(200, 232, 75, 25) << false << 12;
}

void TestDialogLayout::controls()
{
    QFETCH(QString, dialog);
    QFETCH(QString, control);
    QFETCH(QRect, rect);
    QFETCH(bool, growsWithText);
    QFETCH(int, fontPixels);

    const auto window = MakeDialog(dialog);
    // findChild() searches the whole tree below the dialog, so a control nested in a panel is
    // found as well as a direct child.
    auto* widget = window->findChild<QWidget*>(control);
    // QVERIFY returns from the test function on failure, which keeps a missing control from being
    // dereferenced below.
    QVERIFY(widget);
    const QRect actual = widget->geometry();
    // How wide a label gets depends on the font the machine really uses, so an exact width could
    // not be compared across systems.
    if (growsWithText) {
        QCOMPARE(actual.topLeft(), rect.topLeft());
        QCOMPARE(actual.height(), rect.height());
        QVERIFY(actual.width() >= rect.width());
    } else {
        QCOMPARE(actual, rect);
    }
    QCOMPARE(widget->font().family(), Gothic);
    QCOMPARE(widget->font().pixelSize(), fontPixels);
    // Applies to the labels and the panel too, not just to the controls a user can operate.
    QVERIFY(!widget->accessibleName().isEmpty());
    // The score table is for reading only and out of the way of the keyboard.
    if (qobject_cast<QLineEdit*>(widget) && dialog == QLatin1String("TOptFrm")) {
        QVERIFY(static_cast<QLineEdit*>(widget)->isReadOnly());
        QCOMPARE(widget->focusPolicy(), Qt::NoFocus);
    }
}

void TestDialogLayout::tabOrder_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QStringList>("order");

    QTest::newRow("name entry") << "TRecFrm" << QStringList{"RecNameEdt", "OKBtn"};
    // The buttons come first although they stand below the radio buttons, so the order is not the
    // visual one and has to be set on purpose.
    QTest::newRow("scores and settings") << "TOptFrm"
                                         << QStringList{"OKBtn", "BtnClose", "RadioButton1", "RadioButton2"};
}

void TestDialogLayout::tabOrder()
{
    QFETCH(QString, dialog);
    QFETCH(QStringList, order);

    const auto window = MakeDialog(dialog);
    QStringList chain;
    // The focus chain is a ring through the window's widgets, so the walk starts after the window
    // and ends on coming back to it. Widgets without the Qt::TabFocus bit, such as the NoFocus
    // score fields, are in the ring but left out of the list.
    for (QWidget* w = window->nextInFocusChain(); w != window.get(); w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus) chain << w->objectName();
    QCOMPARE(chain, order);

    // The first in the order has the focus when the dialog opens.
    window->show();
    // The skip stands after the comparison of the chain, so that half of the test still runs under
    // Wayland.
    if (OnWayland())
        QSKIP("under Wayland a dialog gets the focus once the compositor activates it, which this one never does");
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QCOMPARE(window->focusWidget()->objectName(), order.first());
}

void TestDialogLayout::centring_data()
{
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<QSize>("dialog");
    QTest::addColumn<QPoint>("corner");

    // x = 100 + (700 - 411) / 2 = 100 + 144 = 244 and y = 50 + (500 - 154) / 2 = 50 + 173 = 223.
    // The half pixel of 289 / 2 is dropped.
    QTest::newRow("larger owner, even halves") << QRect(100, 50, 700, 500) << QSize(411, 154) << QPoint(244, 223);
    // x = 80 + 272 / 2 = 216 and y = 80 + 205 / 2 = 80 + 102 = 182.
    QTest::newRow("larger owner, odd halves") << QRect(80, 80, 648, 501) << QSize(376, 296) << QPoint(216, 182);
    // (300 - 411) / 2 = -55 and (101 - 154) / 2 = -26, toward zero, not -56 and -27.
    QTest::newRow("smaller owner truncates toward zero")
        << QRect(10, 20, 300, 101) << QSize(411, 154) << QPoint(-45, -6);
    // x = -500 + 270 / 2 = -365 and y = -30 + 213 / 2 = -30 + 106 = 76. The corner is not pulled
    // back onto the screen.
    QTest::newRow("owner off the left of the screen")
        << QRect(-500, -30, 640, 480) << QSize(370, 267) << QPoint(-365, 76);
}

void TestDialogLayout::centring()
{
    QFETCH(QRect, owner);
    QFETCH(QSize, dialog);
    QFETCH(QPoint, corner);

    QCOMPARE(zorvik::CentredTopLeft(owner, dialog), corner);
}

void TestDialogLayout::keysDoNothing_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("key");

    // The key goes through an int column, and the streamed value has to be of exactly that type,
    // hence the casts. Return is the main Enter key and Key_Enter the keypad's; Qt reports them as
    // different keys, so both are tried.
    QTest::newRow("name entry: Enter in the name field") << "TRecFrm"
                                                         << "RecNameEdt" << int(Qt::Key_Return);
    QTest::newRow("name entry: keypad Enter in the name field") << "TRecFrm"
                                                                << "RecNameEdt" << int(Qt::Key_Enter);
    QTest::newRow("name entry: Escape in the name field") << "TRecFrm"
                                                          << "RecNameEdt" << int(Qt::Key_Escape);
    QTest::newRow("name entry: Enter on OK") << "TRecFrm"
                                             << "OKBtn" << int(Qt::Key_Return);
    QTest::newRow("name entry: Escape on OK") << "TRecFrm"
                                              << "OKBtn" << int(Qt::Key_Escape);
    QTest::newRow("scores: Escape on 設定する") << "TOptFrm"
                                                << "OKBtn" << int(Qt::Key_Escape);
    // In a QDialog a focused push button with autoDefault is clicked by Enter. This row fails if
    // the button gets that property.
    QTest::newRow("scores: Enter on 設定する") << "TOptFrm"
                                               << "OKBtn" << int(Qt::Key_Return);
    QTest::newRow("scores: keypad Enter on 閉じる") << "TOptFrm"
                                                    << "BtnClose" << int(Qt::Key_Enter);
    QTest::newRow("scores: Enter on a radio button") << "TOptFrm"
                                                     << "RadioButton1" << int(Qt::Key_Return);
    QTest::newRow("scores: Escape on a radio button") << "TOptFrm"
                                                      << "RadioButton2" << int(Qt::Key_Escape);
}

// Neither dialog has a default or an escape button: Enter and Escape leave
// it open and change nothing, wherever the focus is.
void TestDialogLayout::keysDoNothing()
{
    QFETCH(QString, dialog);
    QFETCH(QString, target);
    QFETCH(int, key);

    const auto window = MakeDialog(dialog);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The spy is connected before the key is sent, so it catches accept, reject and done alike.
    QSignalSpy finished(window.get(), &QDialog::finished);
    // Null for TOptFrm, which makes both name checks below drop out for its rows.
    auto* nameEdit = window->findChild<QLineEdit*>(QStringLiteral("RecNameEdt"));
    if (nameEdit) TypeText(nameEdit, QStringLiteral("ボク"));

    auto* widget = window->findChild<QWidget*>(target);
    QVERIFY(widget);
    widget->setFocus();
    // The event goes straight to the widget, so the window needs to be exposed but not active, and
    // the test also runs where no window is activated.
    QTest::keyClick(widget, Qt::Key(key));

    QVERIFY(window->isVisible());
    QCOMPARE(finished.count(), 0);
    if (nameEdit) QCOMPARE(nameEdit->text(), QStringLiteral("ボク"));
    // An Enter that pressed OKBtn would set this flag, so it is checked besides the window staying
    // open.
    if (auto* options = qobject_cast<zorvik::TOptFrm*>(window.get())) QVERIFY(!options->NewGameRequested());
}

// Q_OBJECT stands in a .cpp file here, so the moc output has to be included after the class.
ZORVIK_WIDGETS_TEST_MAIN(TestDialogLayout)
#include "tst_dialoglayout.moc"
