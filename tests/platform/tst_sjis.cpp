/*
 * Checks the conversion between UTF-8 and Shift-JIS with tables of exact bytes. Utf8ToSjis and
 * SjisToUtf8 are tested as a pair, then the decoder alone on malformed input. SjisCanHold answers
 * whether a text would survive unaltered, and FitToSjis turns arbitrary text into one that does.
 * The last test ties these two together by passing each fitted text back to SjisCanHold.
 */
#include <QTest>

#include "platform/sjis.h"

#include <string>

namespace {

// Passes the size along, so a NUL inside the data does not end the string early.
std::string Bytes(const QByteArray& a)
{
    return std::string(a.constData(), static_cast<size_t>(a.size()));
}

} // namespace

// Names travel between the dialogs (UTF-8) and the records file
// (Shift-JIS); the name field accepts only what survives that trip.
class TestSjis : public QObject {
    Q_OBJECT

private slots:
    void encode_data();
    void encode();
    void decodeBadBytes_data();
    void decodeBadBytes();
    void canHold_data();
    void canHold();
    void fit_data();
    void fit();
};

void TestSjis::encode_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<QByteArray>("sjis");
    // False where encoding succeeds but decoding gives a different text from the one that went in.
    QTest::addColumn<bool>("roundTrips");

    QTest::newRow("empty") << QByteArray() << QByteArray() << true;
    QTest::newRow("ascii with = and ;") << QByteArray("a=b;c") << QByteArray("a=b;c") << true;
    QTest::newRow("hiragana") << QByteArray("あ") << QByteArray("\x82\xA0") << true;
    QTest::newRow("kanji") << QByteArray("山田") << QByteArray("\x8E\x52\x93\x63") << true;
    QTest::newRow("half-width kana") << QByteArray("ｱ") << QByteArray("\xB1") << true;
    QTest::newRow("full-width latin and space")
        << QByteArray("ＭＳ　Ｐ") << QByteArray("\x82\x6C\x82\x72\x81\x40\x82\x6F") << true;
    QTest::newRow("NEC circled digit") << QByteArray("①") << QByteArray("\x87\x40") << true;
    // This character and the wave dash further down share the bytes 81 60. Decoding can give back
    // only one of them, and it is this one.
    QTest::newRow("full-width tilde") << QByteArray("～") << QByteArray("\x81\x60") << true;
    QTest::newRow("backslash") << QByteArray("\\") << QByteArray("\\") << true;
    QTest::newRow("tilde") << QByteArray("~") << QByteArray("~") << true;
    QTest::newRow("yen sign is byte 5C, read back as backslash") << QByteArray("¥") << QByteArray("\\") << false;
    QTest::newRow("overline is byte 7E, read back as tilde") << QByteArray("‾") << QByteArray("~") << false;
    QTest::newRow("wave dash comes back as full-width tilde") << QByteArray("〜") << QByteArray("\x81\x60") << false;
    // One mark for the whole character, though it takes four bytes in UTF-8.
    QTest::newRow("emoji becomes one ?") << QByteArray("a😀b") << QByteArray("a?b") << false;
    QTest::newRow("accented latin becomes ?") << QByteArray("é") << QByteArray("?") << false;
    // Malformed input is counted by byte instead: FF and FE give two marks.
    QTest::newRow("bad UTF-8 bytes become ?") << QByteArray("a\xFF\xFE") << QByteArray("a??") << false;
}

void TestSjis::encode()
{
    QFETCH(QByteArray, utf8);
    QFETCH(QByteArray, sjis);
    QFETCH(bool, roundTrips);

    const std::string encoded = zorvik::Utf8ToSjis(Bytes(utf8));
    QCOMPARE(QByteArray::fromStdString(encoded), sjis);
    // Compares the outcome with the flag, so a lossy row also fails if it unexpectedly starts to
    // round-trip.
    QCOMPARE(zorvik::SjisToUtf8(encoded) == Bytes(utf8), roundTrips);
}

void TestSjis::decodeBadBytes_data()
{
    QTest::addColumn<QByteArray>("sjis");
    QTest::addColumn<QByteArray>("utf8");

    // U+FFFD, the replacement character, in UTF-8.
    const QByteArray fffd("\xEF\xBF\xBD");
    QTest::newRow("lead byte cut off at the end") << QByteArray("abc\x82") << QByteArray("abc") + fffd;
    // FF is not swallowed as the second half of a pair; it is read again on its own and earns its
    // own mark.
    QTest::newRow("lead byte with bad trail") << QByteArray("\x81\xFF") << fffd + fffd;
    // The literal is split because a is a hex digit and would otherwise be read as part of the
    // escape.
    QTest::newRow("byte never used") << QByteArray("\xFF"
                                                   "a")
                                     << fffd + "a";
    // Only the lead byte is replaced. The 40 after it is decoded afresh as @, so a bad pair does
    // not eat an ASCII character.
    QTest::newRow("unassigned double byte") << QByteArray("\x85\x40") << fffd + "@";
    // The explicit length keeps the bytes from the NUL onwards, which the plain constructor would
    // cut off.
    QTest::newRow("NUL passes") << QByteArray("a\0b", 3) << QByteArray("a\0b", 3);
}

void TestSjis::decodeBadBytes()
{
    QFETCH(QByteArray, sjis);
    QFETCH(QByteArray, utf8);

    QCOMPARE(QByteArray::fromStdString(zorvik::SjisToUtf8(Bytes(sjis))), utf8);
}

void TestSjis::canHold_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<bool>("holds");

    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("full-width name") << QByteArray("ボク　１号") << true;
    QTest::newRow("blanks at the ends") << QByteArray(" Bob ") << true;
    QTest::newRow("= and ;") << QByteArray("a=b;c") << true;
    // Control characters are refused even where the conversion itself would carry them, as the
    // decoder does with NUL.
    QTest::newRow("line feed") << QByteArray("a\nb") << false;
    QTest::newRow("carriage return") << QByteArray("a\rb") << false;
    QTest::newRow("tab") << QByteArray("a\tb") << false;
    QTest::newRow("NUL") << QByteArray("a\0b", 3) << false;
    QTest::newRow("DEL") << QByteArray("a\x7F") << false;
    // C2 85 is well-formed UTF-8 for U+0085, so this is refused as a control and not as bad input.
    QTest::newRow("C1 control") << QByteArray("a\xC2\x85") << false;
    QTest::newRow("wave dash") << QByteArray("〜") << false;
    QTest::newRow("yen sign") << QByteArray("¥") << false;
    QTest::newRow("emoji") << QByteArray("😀") << false;
    // A question mark is also what the encoder writes for a character it cannot express, so
    // finding one in the encoded text does not prove a loss.
    QTest::newRow("question mark typed") << QByteArray("?") << true;
    // The first two bytes of a three-byte sequence, cut short.
    QTest::newRow("bad UTF-8") << QByteArray("\xE3\x81") << false;
    // ED A0 80 would be U+D800, a surrogate, which UTF-8 does not allow.
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << false;
}

void TestSjis::canHold()
{
    QFETCH(QByteArray, utf8);
    QFETCH(bool, holds);

    QCOMPARE(zorvik::SjisCanHold(Bytes(utf8)), holds);
}

void TestSjis::fit_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<QByteArray>("fitted");
    // Characters left out, in their original order. Replaced look-alikes, removed controls and
    // text after a line end are not listed here.
    QTest::addColumn<QByteArray>("dropped");
    QTest::addColumn<bool>("changed");

    QTest::newRow("nothing to do") << QByteArray("ボク　１号 ?") << QByteArray("ボク　１号 ?") << QByteArray() << false;
    QTest::newRow("empty") << QByteArray() << QByteArray() << QByteArray() << false;
    // Each is swapped for its counterpart that round-trips, so the text changes while nothing is
    // dropped.
    QTest::newRow("look-alikes take the form the file keeps")
        << QByteArray("〜−‖—¢£¬") << QByteArray("～－∥―￠￡￢") << QByteArray() << true;
    QTest::newRow("wave dash in a name") << QByteArray("ほげ〜") << QByteArray("ほげ～") << QByteArray() << true;
    QTest::newRow("emoji left out on its own")
        << QByteArray("ロボ😀ット") << QByteArray("ロボット") << QByteArray("😀") << true;
    // The tab goes without being reported, while the ordinary and full-width blanks stay, even at
    // the end.
    QTest::newRow("blanks stay beside a character left out")
        << QByteArray("a b\t　😀") << QByteArray("a b　") << QByteArray("😀") << true;
    QTest::newRow("rare kanji and accents left out")
        << QByteArray("a𠮷éb") << QByteArray("ab") << QByteArray("𠮷é") << true;
    // SjisCanHold refuses the yen sign, but fitting settles for the backslash it would be read
    // back as.
    QTest::newRow("yen sign and overline take the form of bytes 5C and 7E")
        << QByteArray("¥100‾") << QByteArray("\\100~") << QByteArray() << true;
    // Everything from the line feed on is discarded, so a pasted second line cannot become part of
    // the name.
    QTest::newRow("line feed ends the name")
        << QByteArray("Bob\nScore2Top1=9") << QByteArray("Bob") << QByteArray() << true;
    QTest::newRow("CRLF at the end of a pasted line")
        << QByteArray("Bob\r\n") << QByteArray("Bob") << QByteArray() << true;
    QTest::newRow("line separator ends the name") << QByteArray("a\u2028b") << QByteArray("a") << QByteArray() << true;
    QTest::newRow("paragraph separator ends the name")
        << QByteArray("a\u2029b") << QByteArray("a") << QByteArray() << true;
    QTest::newRow("next line ends the name") << QByteArray("a\xC2\x85"
                                                           "b")
                                             << QByteArray("a") << QByteArray() << true;
    QTest::newRow("other controls left out unseen")
        << QByteArray("a\tb\0c\x7F\xC2\x85", 9) << QByteArray("abc") << QByteArray() << true;
    // FF is one stray byte and ED A0 80 three more, hence four marks.
    QTest::newRow("bytes that are not UTF-8, one mark each")
        << QByteArray("a\xFF\xED\xA0\x80"
                      "b")
        << QByteArray("ab") << QByteArray("\xEF\xBF\xBD").repeated(4) << true;
    // ED BF BF would be U+DFFF, the upper end of the surrogate range.
    QTest::newRow("the last surrogate, one mark a byte")
        << QByteArray("a\xED\xBF\xBF"
                      "b")
        << QByteArray("ab") << QByteArray("\xEF\xBF\xBD").repeated(3) << true;
    // E0 80 AF spells U+002F in three bytes where one is enough. It must not turn into a slash.
    QTest::newRow("overlong form of a slash, one mark a byte")
        << QByteArray("a\xE0\x80\xAF"
                      "b")
        << QByteArray("ab") << QByteArray("\xEF\xBF\xBD").repeated(3) << true;
}

void TestSjis::fit()
{
    QFETCH(QByteArray, utf8);
    QFETCH(QByteArray, fitted);
    QFETCH(QByteArray, dropped);
    QFETCH(bool, changed);

    const zorvik::TSjisFit fit = zorvik::FitToSjis(Bytes(utf8));
    QCOMPARE(QByteArray::fromStdString(fit.Text), fitted);
    QCOMPARE(QByteArray::fromStdString(fit.Dropped), dropped);
    // Checked apart from Dropped, since the two can differ: "Bob\r\n" drops nothing yet counts as
    // changed.
    QCOMPARE(fit.Changed, changed);
    // Whatever comes out comes back from the records file as it went in.
    QVERIFY(zorvik::SjisCanHold(fit.Text));
}

QTEST_GUILESS_MAIN(TestSjis)
#include "tst_sjis.moc"
