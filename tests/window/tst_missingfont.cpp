#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "dialogdriver.h"
#include "resources/gameresources.h"
#include "window/gamesession.h"
#include "testmain.h"

namespace {

// Whether `text` holds kana or kanji.
bool HasJapanese(const QString& text)
{
    return std::any_of(
        text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x3040 && c.unicode() <= 0x9fff; });
}

} // namespace

// A machine without any Japanese font: its fontconfig knows only the DejaVu
// faces (latinfonts.conf). The game's own set-up of its fonts is left out
// here, as it reads IPA P Gothic straight from its file, which this machine
// has; without fonts-ipafont-gothic that file is not there either.
class TestMissingFont : public QObject {
    Q_OBJECT

private slots:
    void noFaceCanShowJapanese();
    void saidOnceThenPlayOn();
};

void TestMissingFont::noFaceCanShowJapanese()
{
    QVERIFY(!zorvik::CanShowJapanese());
}

// The session says so once its window is up, readable without a Japanese
// font and naming the packages that bring one; after OK the game plays on.
void TestMissingFont::saidOnceThenPlayOn()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    int messages = 0;
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    WhenModal<QMessageBox>([&](QMessageBox* message) {
        ++messages;
        caption = message->windowTitle();
        text = message->text();
        icon = message->icon();
        for (QAbstractButton* button : message->buttons()) buttons += button->text();
        message->button(QMessageBox::Ok)->click();
    });

    zorvik::TGameSession session(folder.path().toStdString());
    session.Window().show();
    QTRY_COMPARE(messages, 1);

    QCOMPARE(caption, QStringLiteral("Zorvik 2"));
    QCOMPARE(icon, QMessageBox::Warning);
    QCOMPARE(buttons, QStringList{QStringLiteral("OK")});
    QVERIFY2(text.contains(QLatin1String("fonts-ipafont-gothic")) && text.contains(QLatin1String("fonts-noto-cjk")),
        qPrintable(text));
    // A line in English says it all; the Japanese stands beside it.
    const QStringList lines = text.split(u'\n');
    QVERIFY2(std::any_of(lines.begin(), lines.end(),
                 [](const QString& line) { return line.contains(QLatin1String("Japanese")) && !HasJapanese(line); }),
        qPrintable(text));
    QVERIFY2(HasJapanese(text), qPrintable(text));

    // The game plays on: a new game deals a new board.
    QVERIFY(session.Window().isVisible());
    const QImage before = session.Window().Surface().Image().copy();
    QTest::mouseClick(session.Window().findChild<QPushButton*>(QStringLiteral("BtnNewGame")), Qt::LeftButton);
    QVERIFY(session.Window().Surface().Image() != before);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(messages, 1);
}

ZORVIK_WIDGETS_TEST_MAIN(TestMissingFont)
#include "tst_missingfont.moc"
