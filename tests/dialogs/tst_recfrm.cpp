/*
 * Checks the name entry dialog from three sides: its label texts, the answer RunNameEntry gives
 * its caller, and what its name field does with characters it cannot keep. Text reaches the field
 * by typed key events, by input method events or from the clipboard, and all three must be
 * filtered alike. Some characters are replaced by a look-alike and others dropped, and a tooltip
 * names certain dropped ones. The application-wide clipboard and tooltip outlive a single row, so
 * the filter test sets or clears them before use.
 */
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QInputMethodEvent>
#include <QTest>

#include "testmain.h"
#include <QToolTip>

#include "dialogs/dialogplacement.h"
#include "dialogdriver.h"
#include "dialogs/zvknewrec.h"

using zorvik::TRecFrm;

namespace {

// Takes a non-const reference because callers type into the field it returns. The result is null
// if the dialog has no such child.
QLineEdit* NameEdit(TRecFrm& dialog)
{
    return dialog.findChild<QLineEdit*>(QStringLiteral("RecNameEdt"));
}

} // namespace

class TestRecFrm : public QObject {
    Q_OBJECT
private slots:
    void texts_data();
    void texts();
    void runNameEntry_data();
    void runNameEntry();
    void nameFieldKeepsWhatShiftJisHolds_data();
    void nameFieldKeepsWhatShiftJisHolds();
    void cursorStaysAfterTheEntry();
};

void TestRecFrm::texts_data()
{
    QTest::addColumn<int>("rank");
    QTest::addColumn<QString>("scoreText");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("scoreLine");

    // Rank 1 has wording of its own; ranks 3 and 5 share one sentence that differs only in the
    // number.
    QTest::newRow("rank 1") << 1 << QStringLiteral("12300")
                            << QStringLiteral("高得点です。1位です！　メッセージを入れてください。")
                            << QStringLiteral("得点：  12300点");
    QTest::newRow("rank 3") << 3 << QStringLiteral("20100")
                            << QStringLiteral("高得点です。3位に入りました。メッセージを入れてください。")
                            << QStringLiteral("得点：  20100点");
    // The score arrives as text and is put in unchanged, so the minus sign stays an ordinary one.
    QTest::newRow("rank 5, negative score shown as the counter shows it")
        << 5 << QStringLiteral("-5") << QStringLiteral("高得点です。5位に入りました。メッセージを入れてください。")
        << QStringLiteral("得点：  -5点");
}

void TestRecFrm::texts()
{
    QFETCH(int, rank);
    QFETCH(QString, scoreText);
    QFETCH(QString, message);
    QFETCH(QString, scoreLine);

    TRecFrm dialog(nullptr, rank, scoreText);
    auto* messageLbl = dialog.findChild<QLabel*>(QStringLiteral("MessageLbl"));
    auto* scoreLbl = dialog.findChild<QLabel*>(QStringLiteral("ScoreLbl"));
    QVERIFY(messageLbl && scoreLbl);
    QCOMPARE(messageLbl->text(), message);
    QCOMPARE(scoreLbl->text(), scoreLine);
    // Both labels widen with their text instead of cutting it off.
    QVERIFY(messageLbl->width() >= messageLbl->sizeHint().width());
    QVERIFY(scoreLbl->width() >= scoreLbl->sizeHint().width());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Zorvik - スコア登録"));
    QVERIFY(NameEdit(dialog)->text().isEmpty());
}

void TestRecFrm::runNameEntry_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("pressOk");
    QTest::addColumn<bool>("named");
    QTest::addColumn<QString>("name");

    // A marker no row types, so that "result left alone" can be told apart from "result set to an
    // empty name".
    const QString untouched = QStringLiteral("(untouched)");
    // Blanks at both ends must come through: the name is not trimmed.
    QTest::newRow("OK with a name") << QStringLiteral("  ボク Zorvik ") << true << true
                                    << QStringLiteral("  ボク Zorvik ");
    // OK with an empty field still counts as an answer: the call returns true and overwrites the
    // marker with an empty string. A null QString compares equal to an empty one.
    QTest::newRow("OK with nothing typed") << QString() << true << true << QString();
    QTest::newRow("closed after typing") << QStringLiteral("ボク") << false << false << untouched;
}

void TestRecFrm::runNameEntry()
{
    QFETCH(QString, typed);
    QFETCH(bool, pressOk);
    QFETCH(bool, named);
    QFETCH(QString, name);

    QWidget owner;
    owner.setGeometry(120, 90, 700, 500);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));

    bool stepRan = false;
    QPoint dialogCorner, centredCorner;
    // Has to come before RunNameEntry, which does not return until this step has closed the
    // dialog. The references it captures are to locals that are still alive then.
    WhenModal<TRecFrm>([&](TRecFrm* dialog) {
        stepRan = true;
        dialogCorner = dialog->frameGeometry().topLeft();
        centredCorner = zorvik::CentredTopLeft(owner.frameGeometry(), dialog->frameGeometry().size());
        TypeText(NameEdit(*dialog), typed);
        if (pressOk)
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("OKBtn")), Qt::LeftButton);
        else
            dialog->close();
    });

    QString result = QStringLiteral("(untouched)");
    // The result string is compared even when false is expected, because closing the dialog must
    // leave the caller's string as it was.
    QCOMPARE(zorvik::RunNameEntry(&owner, 3, QStringLiteral("20100"), &result), named);
    QVERIFY(stepRan);
    QCOMPARE(result, name);
    // Under Wayland the compositor places dialogs, and tells nobody where.
    if (!OnWayland()) QCOMPARE(dialogCorner, centredCorner);
    // The dialog is gone and the owner is back.
    QVERIFY(owner.findChildren<TRecFrm*>().isEmpty());
    QVERIFY(owner.isVisible());
}

void TestRecFrm::nameFieldKeepsWhatShiftJisHolds_data()
{
    QTest::addColumn<QString>("how"); // typed, pasted, or committed by an input method
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("shown"); // what the field then holds after "ボク"
    QTest::addColumn<QString>("tip");   // what the player is told was left out

    const QString none;
    QTest::newRow("typed full-width") << "typed" << QStringLiteral("ＡＢＣ火の山") << QStringLiteral("ＡＢＣ火の山")
                                      << none;
    QTest::newRow("typed half-width kana") << "typed" << QStringLiteral("ﾎﾞｸ") << QStringLiteral("ﾎﾞｸ") << none;
    // The two dashes look alike but are different characters: U+301C goes in and U+FF5E is what
    // the field keeps. A replacement is not a loss, so no tip appears.
    QTest::newRow("typed wave dash") << "typed" << QStringLiteral("〜") << QStringLiteral("～") << none;
    // The yen sign turns into a backslash, so "¥100" is kept as "\100".
    QTest::newRow("typed yen sign of a Japanese keyboard")
        << "typed" << QStringLiteral("¥100") << QStringLiteral("\\100") << none;
    // An emoji is two QChars. TypeText sends both in one event, and the tip must show the pair
    // whole.
    QTest::newRow("typed emoji") << "typed" << QStringLiteral("😀") << none << QStringLiteral("😀");
    QTest::newRow("typed accented letter") << "typed" << QStringLiteral("é") << none << QStringLiteral("é");
    QTest::newRow("committed with a wave dash")
        << "committed" << QStringLiteral("ほげ〜") << QStringLiteral("ほげ～") << none;
    QTest::newRow("committed with an emoji inside")
        << "committed" << QStringLiteral("ロボ😀ット") << QStringLiteral("ロボット") << QStringLiteral("😀");
    // Half a surrogate pair is no character, so it is dropped, and the tip shows U+FFFD in its
    // place.
    QTest::newRow("committed lone surrogate")
        << "committed" << QString(QChar(0xD83D)) + "a" << QStringLiteral("a") << QStringLiteral("\uFFFD");
    QTest::newRow("pasted full-width with blanks")
        << "pasted" << QStringLiteral(" 味方ロボット　") << QStringLiteral(" 味方ロボット　") << none;
    QTest::newRow("pasted with a line break at its end")
        << "pasted" << QStringLiteral("ロボット\n") << QStringLiteral("ロボット") << none;
    // Everything from the first line break on is left out without a tip: "ロボ\r\nット" leaves "ロボ".
    QTest::newRow("pasted lines: the first is the name")
        << "pasted" << QStringLiteral("ロボ\r\nット") << QStringLiteral("ロボ") << none;
    // The tab vanishes and the letters close up, also without a tip.
    QTest::newRow("pasted with a tab") << "pasted" << QStringLiteral("a\tb") << QStringLiteral("ab") << none;
    QTest::newRow("pasted look-alikes") << "pasted" << QStringLiteral("−‖—¢£¬") << QStringLiteral("－∥―￠￡￢") << none;
    QTest::newRow("pasted yen sign and overline") << "pasted" << QStringLiteral("¥‾") << QStringLiteral("\\~") << none;
    // With nothing kept, the field stays at the text typed before, and the tip lists both
    // characters in their order.
    QTest::newRow("pasted Hangul") << "pasted" << QStringLiteral("한국") << none << QStringLiteral("한국");
}

void TestRecFrm::nameFieldKeepsWhatShiftJisHolds()
{
    QFETCH(QString, how);
    QFETCH(QString, input);
    QFETCH(QString, shown);
    QFETCH(QString, tip);

    TRecFrm dialog(nullptr, 1, QStringLiteral("50000"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QLineEdit* edit = NameEdit(dialog);
    edit->setFocus();
    TypeText(edit, QStringLiteral("ボク"));
    // A tip left from an earlier row would make the check for no tip fail.
    QToolTip::hideText();

    if (how == "pasted") {
        QApplication::clipboard()->setText(input);
        // Reading the text back shows whether the clipboard works here. On other platforms a
        // mismatch is a failure, not a skip.
        if (OnWayland() && QApplication::clipboard()->text() != input)
            QSKIP("a Wayland clipboard belongs to a seat, and this compositor has none");
        QCOMPARE(QApplication::clipboard()->text(), input);
        edit->paste();
    } else if (how == "committed") {
        // As an input method delivers it: the text being composed, then the
        // choice committed.
        QInputMethodEvent composing(input, {});
        // Text being composed is displayed but is not part of text(). It holds the unfiltered
        // input, so this also covers the filter at work during a composition.
        QApplication::sendEvent(edit, &composing);
        QInputMethodEvent commit;
        commit.setCommitString(input);
        QApplication::sendEvent(edit, &commit);
    } else {
        TypeText(edit, input);
    }

    QCOMPARE(edit->text(), QStringLiteral("ボク") + shown);
    // Replacing the field's text can move the cursor, so its place is checked along with the text.
    QCOMPARE(edit->cursorPosition(), edit->text().size());
    if (tip.isEmpty()) {
        QVERIFY(!QToolTip::isVisible());
    } else {
        // QTRY_VERIFY keeps running the event loop until the tip is up or its timeout passes, so
        // the tip need not appear at once.
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("記録できない文字を省きました：") + tip);
        // The layout stays as it was.
        QCOMPARE(dialog.size(), QSize(411, 154));
    }
}

// Whatever was left out, the cursor stays just after what was entered.
void TestRecFrm::cursorStaysAfterTheEntry()
{
    TRecFrm dialog(nullptr, 1, QStringLiteral("50000"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QLineEdit* edit = NameEdit(dialog);
    edit->setFocus();
    TypeText(edit, QStringLiteral("ボク"));
    // Puts the cursor between the two characters, so that an entry in the middle is tested and not
    // one at the end.
    edit->setCursorPosition(1);
    QApplication::clipboard()->setText(QStringLiteral("😀〜x😀"));
    if (OnWayland() && QApplication::clipboard()->text() != QStringLiteral("😀〜x😀"))
        QSKIP("a Wayland clipboard belongs to a seat, and this compositor has none");
    edit->paste();
    // Of "😀〜x😀" the field keeps two characters, the replaced dash and the x. The cursor goes from
    // 1 to 1 + 2 = 3, just before "ク"; counting the six QChars pasted would put it too far right.
    QCOMPARE(edit->text(), QStringLiteral("ボ～xク"));
    QCOMPARE(edit->cursorPosition(), 3);
}

ZORVIK_WIDGETS_TEST_MAIN(TestRecFrm)
#include "tst_recfrm.moc"
