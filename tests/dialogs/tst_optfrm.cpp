/*
 * Drives TOptFrm with real mouse clicks and checks which score table it shows, and what it reports
 * once closed. The radio buttons switch the visible table at once, but the chosen game type
 * changes only through OKBtn. The last test goes through RunOptions instead, where WhenModal has
 * to be armed first because the call blocks until the dialog closes.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include "testmain.h"

#include "dialogdriver.h"
#include "dialogs/dialogplacement.h"
#include "dialogs/zvkopt.h"

using zorvik::THighScores;
using zorvik::TOptFrm;

namespace {

// Table 1 has names only where table 2 has none, so a switch that left a
// field alone would show.
THighScores SampleScores()
{
    THighScores scores;
    // The smallest int is written as a subtraction because 2147483648 does not fit an int, so
    // negating that literal would give a wider type and not compile inside these braces.
    scores.FTables[0] = {{{31000, ""}, {30500, "やるせ"}, {-200, ""}, {0, "零"}, {-2147483647 - 1, ""}}};
    scores.FTables[1] = {{{25000, "ボク"}, {22000, ""}, {21000, "Robo"}, {20000, ""}, {-5, "負け"}}};
    return scores;
}

// Five scores from rank 1 to 5, then the five names in the same order, matching the way ShownTexts
// collects them.
const QStringList Table1Texts = {"31000", "30500", "-200", "0", "-2147483648", "", "やるせ", "", "零", ""};
const QStringList Table2Texts = {"25000", "22000", "21000", "20000", "-5", "ボク", "", "Robo", "", "負け"};

// Needs all ten fields to exist, as the lookup results are used without a null check. "Top%1Edt"
// with rank 2 gives Top2Edt.
QStringList ShownTexts(const TOptFrm& dialog)
{
    QStringList texts;
    for (const char* pattern : {"Top%1Edt", "Top%1NameEdt"})
        for (int rank = 1; rank <= 5; ++rank)
            texts << dialog.findChild<QLineEdit*>(QString::fromLatin1(pattern).arg(rank))->text();
    return texts;
}

// Numbers 1 and 2 stand for the first and the second table. The result is null if no such child
// exists.
QRadioButton* Radio(const TOptFrm& dialog, int number)
{
    return dialog.findChild<QRadioButton*>(QStringLiteral("RadioButton%1").arg(number));
}

QPushButton* Button(const TOptFrm& dialog, const QString& name)
{
    return dialog.findChild<QPushButton*>(name);
}

} // namespace

class TestOptFrm : public QObject {
    Q_OBJECT
private slots:
    void shownTable_data();
    void shownTable();
    void closing_data();
    void closing();
    void runOptions();
};

void TestOptFrm::shownTable_data()
{
    QTest::addColumn<int>("gameType");
    QTest::addColumn<int>("clickRadio"); // 0: no click
    QTest::addColumn<int>("selectedRadio");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("type 1 opens on table 1") << 1 << 0 << 1 << Table1Texts;
    QTest::newRow("type 2 opens on table 2") << 2 << 0 << 2 << Table2Texts;
    // Type 3 has no table of its own: the dialog shows the second one, yet still reports 3 until
    // OKBtn is pressed.
    QTest::newRow("type 3 opens on table 2") << 3 << 0 << 2 << Table2Texts;
    QTest::newRow("type 2, RadioButton1 clicked: table 1") << 2 << 1 << 1 << Table1Texts;
    QTest::newRow("type 1, RadioButton2 clicked: table 2") << 1 << 2 << 2 << Table2Texts;
    // A click on the radio button already checked must not clear it or empty the fields.
    QTest::newRow("type 2, RadioButton2 clicked again: stays") << 2 << 2 << 2 << Table2Texts;
}

void TestOptFrm::shownTable()
{
    QFETCH(int, gameType);
    QFETCH(int, clickRadio);
    QFETCH(int, selectedRadio);
    QFETCH(QStringList, texts);

    TOptFrm dialog(nullptr, SampleScores(), gameType);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    if (clickRadio) QTest::mouseClick(Radio(dialog, clickRadio), Qt::LeftButton);

    QVERIFY(Radio(dialog, selectedRadio)->isChecked());
    // 3 - selectedRadio is the other button: 3 - 1 = 2 and 3 - 2 = 1.
    QVERIFY(!Radio(dialog, 3 - selectedRadio)->isChecked());
    QCOMPARE(ShownTexts(dialog), texts);
    // Looking at the other table never changes the game type.
    QCOMPARE(dialog.ChosenGameType(), gameType);
    QVERIFY(!dialog.NewGameRequested());
}

void TestOptFrm::closing_data()
{
    QTest::addColumn<int>("gameType");
    QTest::addColumn<int>("clickRadio");
    QTest::addColumn<QString>("closeWith"); // a button's name, or empty for the frame
    QTest::addColumn<bool>("newGame");
    QTest::addColumn<int>("gameTypeAfter");

    QTest::newRow("閉じる after looking at table 1") << 2 << 1 << "BtnClose" << false << 2;
    QTest::newRow("frame close after looking at table 1") << 2 << 1 << "" << false << 2;
    QTest::newRow("設定する with RadioButton1") << 2 << 1 << "OKBtn" << true << 1;
    // Pressing OKBtn counts as a request for a new game even when the selection is the one it
    // opened with.
    QTest::newRow("設定する unchanged still starts anew") << 2 << 0 << "OKBtn" << true << 2;
    QTest::newRow("設定する with RadioButton2 from type 1") << 1 << 2 << "OKBtn" << true << 2;
    QTest::newRow("type 3, 閉じる keeps it") << 3 << 0 << "BtnClose" << false << 3;
    // Accepting takes the type from the checked radio button, and for type 3 that is the second,
    // so 3 turns into 2 without any click.
    QTest::newRow("type 3, 設定する sets 2") << 3 << 0 << "OKBtn" << true << 2;
    QTest::newRow("type 3, RadioButton1 and 設定する sets 1") << 3 << 1 << "OKBtn" << true << 1;
}

void TestOptFrm::closing()
{
    QFETCH(int, gameType);
    QFETCH(int, clickRadio);
    QFETCH(QString, closeWith);
    QFETCH(bool, newGame);
    QFETCH(int, gameTypeAfter);

    TOptFrm dialog(nullptr, SampleScores(), gameType);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    if (clickRadio) QTest::mouseClick(Radio(dialog, clickRadio), Qt::LeftButton);
    // close() sends the same close event as the button in the window's frame.
    if (closeWith.isEmpty())
        dialog.close();
    else
        QTest::mouseClick(Button(dialog, closeWith), Qt::LeftButton);

    // The dialog is a local object, so closing it only hides it and its answers can still be read.
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.NewGameRequested(), newGame);
    QCOMPARE(dialog.ChosenGameType(), gameTypeAfter);
}

void TestOptFrm::runOptions()
{
    QWidget owner;
    owner.setGeometry(50, 40, 641, 487);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));

    bool stepRan = false;
    QStringList textsAtOpening;
    QPoint dialogCorner, centredCorner;
    // Armed before RunOptions, whose event loop is what lets the timer fire. The captured locals
    // outlive the step because it runs inside that call. The step only gathers values, since a
    // failed QCOMPARE in a lambda would return from the lambda and not from the test.
    WhenModal<TOptFrm>([&](TOptFrm* dialog) {
        stepRan = true;
        textsAtOpening = ShownTexts(*dialog);
        dialogCorner = dialog->frameGeometry().topLeft();
        // Worked out while the dialog is up, because it no longer exists after RunOptions returns.
        // Both sizes include the window frame.
        centredCorner = zorvik::CentredTopLeft(owner.frameGeometry(), dialog->frameGeometry().size());
        QTest::mouseClick(Radio(*dialog, 1), Qt::LeftButton);
        QTest::mouseClick(Button(*dialog, QStringLiteral("OKBtn")), Qt::LeftButton);
    });

    const zorvik::TOptResult result = zorvik::RunOptions(&owner, SampleScores(), 2);
    // Without this, a dialog that never came up could be mistaken for one with wrong contents.
    QVERIFY(stepRan);
    QCOMPARE(textsAtOpening, Table2Texts);
    // Under Wayland the compositor places dialogs, and tells nobody where.
    if (!OnWayland()) QCOMPARE(dialogCorner, centredCorner);
    QVERIFY(result.NewGameRequested);
    QCOMPARE(result.GameType, 1);
    // The dialog must be destroyed, not just hidden, or one more child would stay with the owner
    // after each call.
    QVERIFY(owner.findChildren<TOptFrm*>().isEmpty());
    QVERIFY(owner.isVisible());
}

ZORVIK_WIDGETS_TEST_MAIN(TestOptFrm)
#include "tst_optfrm.moc"
