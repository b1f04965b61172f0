#include <QTest>

#include <algorithm>

#include "rules/boardhistory.h"

using zorvik::HistoryDepth;
using zorvik::TBoardHistory;

namespace {

// A player walking along the top rows: the board starts with the player on
// cell 1, and each action pushes the history and moves the player one cell
// on, so the player of entry k stands on cell actions + 1 − k.
void Walk(TBoardHistory& history, int actions)
{
    history.Clear();
    history.Current()[1] = zorvik::stYou;
    for (int i = 1; i <= actions; ++i) {
        history.Push();
        history.Current()[i] = zorvik::stEmpty;
        history.Current()[i + 1] = zorvik::stYou;
    }
}

QByteArray Picture(const TBoardHistory& history, int k)
{
    const TBoardHistory::TPlane& plane = history.Plane(k);
    return QByteArray(reinterpret_cast<const char*>(plane.data()) + 1, zorvik::CellCount);
}

// The cells that hold anything in entry k, as "cell:state".
QStringList Occupied(const TBoardHistory& history, int k)
{
    QStringList cells;
    for (int n = 1; n <= zorvik::CellCount; ++n)
        if (history.Entry(n, k) != zorvik::stEmpty) cells << QStringLiteral("%1:%2").arg(n).arg(history.Entry(n, k));
    return cells;
}

QString PlayerOn(int cell)
{
    return QStringLiteral("%1:%2").arg(cell).arg(int(zorvik::stYou));
}

} // namespace

// The board's history: 32 entries per cell, pushed before every action and
// popped by undo.
class TestHistory : public QObject {
    Q_OBJECT

private slots:
    void pushShiftsEveryEntryOneDeeper_data();
    void pushShiftsEveryEntryOneDeeper();
    void pushLeavesTheCurrentBoardAsItWas();
    void popTakesEntriesBack_data();
    void popTakesEntriesBack();
    void clearing_data();
    void clearing();
};

void TestHistory::pushShiftsEveryEntryOneDeeper_data()
{
    QTest::addColumn<int>("actions");

    QTest::newRow("one action") << 1;
    QTest::newRow("a few") << 5;
    QTest::newRow("every entry filled") << 31;
    QTest::newRow("the first action that drops the oldest entry") << 32;
    QTest::newRow("one more") << 33;
    QTest::newRow("many times round") << 100;
}

void TestHistory::pushShiftsEveryEntryOneDeeper()
{
    QFETCH(int, actions);
    TBoardHistory history;
    Walk(history, actions);
    for (int k = 0; k < HistoryDepth; ++k) {
        // Entries older than the first action still hold the cleared board.
        const QStringList expected = k <= actions ? QStringList{PlayerOn(actions + 1 - k)} : QStringList{};
        QCOMPARE(Occupied(history, k), expected);
    }
}

void TestHistory::pushLeavesTheCurrentBoardAsItWas()
{
    TBoardHistory history;
    Walk(history, 3);
    for (int n = 100; n <= zorvik::CellCount; n += 7) history.Current()[n] = zorvik::stRobot;
    history.Current()[2000] = zorvik::stJunkHeap;
    const QByteArray before = Picture(history, 0);

    history.Push();
    QCOMPARE(Picture(history, 0), before);
    QCOMPARE(Picture(history, 1), before);
    // Entry 0 is a board of its own: writing it leaves entry 1 alone.
    history.Current()[2000] = zorvik::stEmpty;
    QCOMPARE(Picture(history, 1), before);
    QCOMPARE(history.Entry(2000, 0), uint8_t(zorvik::stEmpty));
}

void TestHistory::popTakesEntriesBack_data()
{
    QTest::addColumn<int>("actions");
    QTest::addColumn<int>("pops");

    QTest::newRow("one back") << 1 << 1;
    QTest::newRow("three of five back") << 5 << 3;
    QTest::newRow("one back from a full history") << 31 << 1;
    QTest::newRow("thirty back from a full history") << 31 << 30;
    QTest::newRow("thirty back after many actions") << 100 << 30;
}

void TestHistory::popTakesEntriesBack()
{
    QFETCH(int, actions);
    QFETCH(int, pops);
    TBoardHistory history;
    Walk(history, actions);
    QList<QByteArray> before;
    for (int k = 0; k < HistoryDepth; ++k) before << Picture(history, k);

    for (int i = 0; i < pops; ++i) history.Pop();

    // Entry k takes what entry k + pops held; the oldest entry, 31, stays
    // and fills every entry the pops have emptied.
    for (int k = 0; k < HistoryDepth; ++k) QCOMPARE(Picture(history, k), before[std::min(k + pops, HistoryDepth - 1)]);
    QCOMPARE(Occupied(history, 0), QStringList{PlayerOn(actions + 1 - pops)});
}

void TestHistory::clearing_data()
{
    QTest::addColumn<bool>("pastOnly");

    QTest::newRow("everything") << false;
    QTest::newRow("the past only") << true;
}

void TestHistory::clearing()
{
    QFETCH(bool, pastOnly);
    TBoardHistory history;
    Walk(history, 40);
    const QByteArray current = Picture(history, 0);

    if (pastOnly)
        history.ClearPast();
    else
        history.Clear();

    QCOMPARE(Occupied(history, 0), pastOnly ? QStringList{PlayerOn(41)} : QStringList{});
    QCOMPARE(Picture(history, 0), pastOnly ? current : QByteArray(zorvik::CellCount, '\0'));
    for (int k = 1; k < HistoryDepth; ++k) QCOMPARE(Occupied(history, k), QStringList{});
    // What follows starts from the cleared history: a pop brings an empty board.
    history.Pop();
    QCOMPARE(Occupied(history, 0), QStringList{});
}

QTEST_APPLESS_MAIN(TestHistory)
#include "tst_history.moc"
