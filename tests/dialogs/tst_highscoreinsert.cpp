/*
 * Feeds hand-made tables to THighScores::Insert and checks the returned rank together with both
 * tables afterwards, so that an entry put in the wrong table fails too. Ranks run from 1 to 5, and
 * 0 means that nothing was entered. The tables are compared as text made by Describe, which makes
 * a failed comparison readable.
 */
#include <QTest>

#include "rules/highscores.h"

using zorvik::THighScoreEntry;
using zorvik::THighScores;
using zorvik::THighScoreTable;

// Lets a whole table be a data column, since column values travel as QVariant.
Q_DECLARE_METATYPE(THighScoreTable)

namespace {

const THighScoreTable Fresh1 = {{{10000, ""}, {10000, ""}, {10000, ""}, {10000, ""}, {10000, ""}}};
const THighScoreTable Fresh2 = {{{20000, ""}, {20000, ""}, {20000, ""}, {20000, ""}, {20000, ""}}};
// Scores and names all differ, so a name that did not move with its score would show. Some names
// are multi-byte UTF-8.
const THighScoreTable Named = {{{50000, "ボク"}, {40000, "Bob"}, {30000, "三位"}, {20000, "four"}, {10000, "五"}}};

// Quotes around the name keep an empty one visible: the first fresh entry reads 10000 "".
// QString::fromStdString decodes the name as UTF-8.
QString Describe(const THighScoreTable& table)
{
    QStringList entries;
    for (const THighScoreEntry& e : table)
        entries << QStringLiteral("%1 \"%2\"").arg(e.Score).arg(QString::fromStdString(e.Name));
    return entries.join(QStringLiteral(", "));
}

} // namespace

class TestHighScoreInsert : public QObject {
    Q_OBJECT
private slots:
    void freshTables();
    void insert_data();
    void insert();
};

// A default-constructed THighScores must already hold five unnamed entries per table, 10000 each
// in the first and 20000 each in the second.
void TestHighScoreInsert::freshTables()
{
    const THighScores scores;
    QCOMPARE(Describe(scores.FTables[0]), Describe(Fresh1));
    QCOMPARE(Describe(scores.FTables[1]), Describe(Fresh2));
}

void TestHighScoreInsert::insert_data()
{
    QTest::addColumn<int>("gameType");
    QTest::addColumn<THighScoreTable>("table1");
    QTest::addColumn<THighScoreTable>("table2");
    QTest::addColumn<int>("score");
    QTest::addColumn<int>("rank");
    QTest::addColumn<THighScoreTable>("table1After");
    QTest::addColumn<THighScoreTable>("table2After");

    // A score has to beat rank 5, not just equal it: 20000 against 20000 gives rank 0 and leaves
    // the table alone.
    QTest::newRow("type 2 fresh, equal to rank 5: no entry") << 2 << Fresh1 << Fresh2 << 20000 << 0 << Fresh1 << Fresh2;
    // Above all five equal scores, so it climbs past every one of them.
    QTest::newRow("type 2 fresh, just above: rank 1")
        << 2 << Fresh1 << Fresh2 << 20100 << 1 << Fresh1
        << THighScoreTable{{{20100, ""}, {20000, ""}, {20000, ""}, {20000, ""}, {20000, ""}}};
    QTest::newRow("just above rank 5 only: rank 5")
        << 2 << Fresh1 << Named << 10100 << 5 << Fresh1
        << THighScoreTable{{{50000, "ボク"}, {40000, "Bob"}, {30000, "三位"}, {20000, "four"}, {10100, ""}}};
    // 30000 beats ranks 5 and 4 but only equals rank 3, so it stops at rank 4. "four" moves to
    // rank 5 with its score, and the old rank 5 drops out.
    QTest::newRow("equal to rank 3: below the older entry, names move along")
        << 2 << Fresh1 << Named << 30000 << 4 << Fresh1
        << THighScoreTable{{{50000, "ボク"}, {40000, "Bob"}, {30000, "三位"}, {30000, ""}, {20000, "four"}}};
    QTest::newRow("above rank 1: all move down, rank 5 gone")
        << 2 << Fresh1 << Named << 60000 << 1 << Fresh1
        << THighScoreTable{{{60000, ""}, {50000, "ボク"}, {40000, "Bob"}, {30000, "三位"}, {20000, "four"}}};
    // Both tables start out the same, so only the index, game type minus 1, decides which of them
    // changes.
    QTest::newRow("type 1 uses table 1 only")
        << 1 << Named << Named << 45000 << 2
        << THighScoreTable{{{50000, "ボク"}, {45000, ""}, {40000, "Bob"}, {30000, "三位"}, {20000, "four"}}} << Named;
    QTest::newRow("equal to rank 5 of a named table: no entry")
        << 1 << Named << Fresh2 << 10000 << 0 << Named << Fresh2;
    // 99999 would take rank 1 in either table, so the 0 can only come from the game type.
    QTest::newRow("game type 3: no table, no change") << 3 << Named << Named << 99999 << 0 << Named << Named;
    QTest::newRow("game type 0: no table, no change") << 0 << Fresh1 << Fresh2 << 99999 << 0 << Fresh1 << Fresh2;
}

void TestHighScoreInsert::insert()
{
    QFETCH(int, gameType);
    QFETCH(THighScoreTable, table1);
    QFETCH(THighScoreTable, table2);
    QFETCH(int, score);
    QFETCH(int, rank);
    QFETCH(THighScoreTable, table1After);
    QFETCH(THighScoreTable, table2After);

    THighScores scores;
    scores.FTables[0] = table1;
    scores.FTables[1] = table2;

    // The new entry's name is left empty, as the expected tables show; Insert takes only the game
    // type and the score.
    QCOMPARE(scores.Insert(gameType, score), rank);
    QCOMPARE(Describe(scores.FTables[0]), Describe(table1After));
    QCOMPARE(Describe(scores.FTables[1]), Describe(table2After));
}

QTEST_APPLESS_MAIN(TestHighScoreInsert)
#include "tst_highscoreinsert.moc"
