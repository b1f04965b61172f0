/*
 * Checks an INI reader and writer by exact bytes: what a lookup returns, what a write leaves of
 * the text around it, and which writes are turned down. Nearly all cases are table rows, and each
 * test builds a fresh reader from a row's text, calls it and compares the result with the bytes or
 * value the row expects. Written text is often read again by a second reader, so that what the
 * first one remembers must agree with what it puts out. The program's own memory allocation goes
 * through a size limit shared by the whole process; one test lowers it to make a lookup fail half
 * way and must put it back before anything else runs.
 */
#include <QTest>

#include "platform/inifile.h"

#include <cstdlib>
#include <limits>
#include <new>
#include <optional>
#include <random>
#include <string>

using zorvik::TIniFile;

// The allocation of memory is replaced, so that a test can make large blocks
// unavailable.
namespace {
// No block of memory this large or larger can be had.
size_t RefuseAllocationsFrom = std::numeric_limits<size_t>::max();
} // namespace

// Stands in for the global new of the whole test program, so containers inside the reader and Qt's
// inline code pass through the limit too. The array form needs no version of its own, as the
// standard one calls this.
void* operator new(size_t size)
{
    if (size >= RefuseAllocationsFrom) throw std::bad_alloc();
    // malloc may answer null for zero bytes, which would look like exhausted memory, so an empty
    // request takes one byte.
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}

// Callers of this form expect null instead of an exception, so the limit is reported that way
// here.
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return size >= RefuseAllocationsFrom ? nullptr : std::malloc(size ? size : 1);
}

// The blocks come from malloc, so they must go back through free; mixing in the library's own
// delete would be undefined. A null block is fine for free.
void operator delete(void* block) noexcept
{
    std::free(block);
}

// The compiler may pick this form when it knows the size; free has no use for it.
void operator delete(void* block, size_t) noexcept
{
    std::free(block);
}

// Called when a constructor throws after the nothrow new above has handed out its block.
void operator delete(void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}

namespace {

// The length is passed along because a plain conversion from the pointer would stop at the first
// NUL, and several rows hold NUL bytes.
std::string Bytes(const QByteArray& a)
{
    return std::string(a.constData(), static_cast<size_t>(a.size()));
}

} // namespace

// The INI text layer: how keys are found and how a write changes the
// bytes, leaving every line it does not own alone.
class TestIniFile : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
    // row added there. The names must therefore stay in step.
    void readString_data();
    void readString();
    void readInteger_data();
    void readInteger();
    void write_data();
    void write();
    void writesInTurn_data();
    void writesInTurn();
    void writeRefused_data();
    void writeRefused();
    void awkwardInput_data();
    void awkwardInput();
    void lookCutShortByMemory();
};

// The default "DEF" appears in no content, so an expected "DEF" means the key was not found, while
// an expected empty text means it was found without a value.
void TestIniFile::readString_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("expected"); // read from section "Zorvik", default "DEF"

    QTest::newRow("plain") << QByteArray("[Zorvik]\nName=Bob\n") << QByteArray("Name") << QByteArray("Bob");
    QTest::newRow("section in other case")
        << QByteArray("[zORVIK]\nName=Bob\n") << QByteArray("Name") << QByteArray("Bob");
    QTest::newRow("key in other case") << QByteArray("[Zorvik]\nnAME=Bob\n") << QByteArray("Name") << QByteArray("Bob");
    // Blanks are cut only at the outer edges: the two blanks between Bob and Smith remain.
    QTest::newRow("blanks around key and value")
        << QByteArray("[Zorvik]\n \tName \t= \t Bob  Smith \t\n") << QByteArray("Name") << QByteArray("Bob  Smith");
    QTest::newRow("blanks around section name")
        << QByteArray("  [ Zorvik ]  \nName=Bob\n") << QByteArray("Name") << QByteArray("Bob");
    // The line is split at its first equals sign, so Name gets "a=b".
    QTest::newRow("value holds =") << QByteArray("[Zorvik]\nName=a=b\n") << QByteArray("Name") << QByteArray("a=b");
    QTest::newRow("quotes are part of the value")
        << QByteArray("[Zorvik]\nName=\"Bob\"\n") << QByteArray("Name") << QByteArray("\"Bob\"");
    QTest::newRow("empty value is not the default")
        << QByteArray("[Zorvik]\nName=\n") << QByteArray("Name") << QByteArray();
    QTest::newRow("CRLF") << QByteArray("[Zorvik]\r\nName=Bob\r\nX=1\r\n") << QByteArray("Name") << QByteArray("Bob");
    QTest::newRow("last line without line end")
        << QByteArray("[Zorvik]\nName=Bob") << QByteArray("Name") << QByteArray("Bob");
    // The text is 18 bytes long with the NUL counted. Without the explicit length QByteArray would
    // end at the NUL and the row would test "Name=a".
    QTest::newRow("NUL inside the value")
        << QByteArray("[Zorvik]\nName=a\0b\n", 18) << QByteArray("Name") << QByteArray("a\0b", 3);
    QTest::newRow("missing key") << QByteArray("[Zorvik]\nOther=1\n") << QByteArray("Name") << QByteArray("DEF");
    QTest::newRow("missing section") << QByteArray("[Other]\nName=Bob\n") << QByteArray("Name") << QByteArray("DEF");
    QTest::newRow("key in the next section")
        << QByteArray("[Zorvik]\n[Other]\nName=Bob\n") << QByteArray("Name") << QByteArray("DEF");
    QTest::newRow("key before any section")
        << QByteArray("Name=Bob\n[Zorvik]\n") << QByteArray("Name") << QByteArray("DEF");
    QTest::newRow("commented key") << QByteArray("[Zorvik]\n;Name=Bob\n") << QByteArray("Name") << QByteArray("DEF");
    // Without its closing bracket the first line opens nothing, which leaves Name ahead of any
    // section.
    QTest::newRow("unclosed bracket is no section")
        << QByteArray("[Zorvik\nName=Bob\n") << QByteArray("Name") << QByteArray("DEF");
    QTest::newRow("duplicate key: first wins")
        << QByteArray("[Zorvik]\nName=A\nName=B\n") << QByteArray("Name") << QByteArray("A");
    QTest::newRow("byte-order mark before the section")
        << QByteArray("\xEF\xBB\xBF[Zorvik]\nName=Bob\n") << QByteArray("Name") << QByteArray("Bob");
    // After the leading line end the three bytes are ordinary text, so that line no longer starts
    // with a bracket and is not a section.
    QTest::newRow("byte-order mark only at the very start")
        << QByteArray("\n\xEF\xBB\xBF[Zorvik]\nName=Bob\n") << QByteArray("Name") << QByteArray("DEF");
    // Sections of the same name are searched as one: the first lacks Name, the one in [Other] does
    // not count, and the third gives B.
    QTest::newRow("section twice: first key found")
        << QByteArray("[Zorvik]\nX=1\n[Other]\nName=O\n[ZORVIK]\nName=B\n") << QByteArray("Name") << QByteArray("B");
    // The second byte of each pair is in the ASCII range, here { and N, so the value must be
    // handled as bytes and not converted between encodings.
    QTest::newRow("Shift-JIS bytes untouched")
        << QByteArray("[Zorvik]\nName=\x83\x7B\x83\x4E\n") << QByteArray("Name") << QByteArray("\x83\x7B\x83\x4E");
}

void TestIniFile::readString()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, expected);

    TIniFile ini(Bytes(content));
    QCOMPARE(QByteArray::fromStdString(ini.ReadString("Zorvik", Bytes(key), "DEF")), expected);
}

// No row holds a valid 2, so an expected 2 can only be the default taken for a value that is not a
// number in range.
void TestIniFile::readInteger_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected"); // default 2

    QTest::newRow("plain") << QByteArray("1") << 1;
    QTest::newRow("negative") << QByteArray("-15") << -15;
    QTest::newRow("plus sign") << QByteArray("+7") << 7;
    QTest::newRow("blanks around") << QByteArray("  \t42 \t") << 42;
    // More digits than an int32 can have, yet in range: the size of the number decides, not its
    // length.
    QTest::newRow("leading zeros") << QByteArray("0000000000000000000042") << 42;
    QTest::newRow("int32 max") << QByteArray("2147483647") << 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int, and the minus sign would
    // only be applied afterwards.
    QTest::newRow("int32 min") << QByteArray("-2147483648") << int(-2147483647 - 1);
    // One step out of range gives the default; the number is neither wrapped to the negative side
    // nor cut to the maximum.
    QTest::newRow("one above max") << QByteArray("2147483648") << 2;
    QTest::newRow("one below min") << QByteArray("-2147483649") << 2;
    QTest::newRow("far beyond 64 bits") << QByteArray("99999999999999999999999") << 2;
    QTest::newRow("abc") << QByteArray("abc") << 2;
    QTest::newRow("empty") << QByteArray("") << 2;
    QTest::newRow("sign only") << QByteArray("-") << 2;
    // The whole value has to be a number. Reading digits as far as they go would give 12 here, and
    // 0 for the hex row.
    QTest::newRow("trailing letters") << QByteArray("12abc") << 2;
    QTest::newRow("blank inside") << QByteArray("1 2") << 2;
    QTest::newRow("hex") << QByteArray("0x10") << 2;
    QTest::newRow("fraction") << QByteArray("1.5") << 2;
    QTest::newRow("two signs") << QByteArray("--1") << 2;
    // This digit is several bytes in UTF-8, none of them an ASCII digit.
    QTest::newRow("full-width digit") << QByteArray("１") << 2;
}

// The value sits on a CRLF line, so the carriage return must be gone before the number is judged.
// An empty value gives the default here, unlike in ReadString, where it is returned as empty.
void TestIniFile::readInteger()
{
    QFETCH(QByteArray, value);
    QFETCH(int, expected);

    TIniFile ini("[Zorvik]\r\nGameType=" + Bytes(value) + "\r\n");
    QCOMPARE(ini.ReadInteger("Zorvik", "GameType", 2), expected);
    QCOMPARE(ini.ReadInteger("Zorvik", "Missing", 2), 2);
}

void TestIniFile::write_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("after");

    // The other section has a Top of its own, with blanks around the equals sign and at the line's
    // end, so a write that hits the wrong section or tidies foreign lines shows up.
    const QByteArray others = "; my notes\n\n[Other]\nTop = keep me  \n\n";
    QTest::newRow("rewrite keeps other sections and comments byte for byte")
        << others + "[Zorvik]\nTop=1\nLeft=2\n"
        << QByteArray("Zorvik") << QByteArray("Top") << QByteArray("99") << others + "[Zorvik]\nTop=99\nLeft=2\n";
    // Only the key's line is replaced. The header keeps its lower-case spelling although the write
    // asks for "Zorvik".
    QTest::newRow("rewritten line loses its blanks and takes our spelling")
        << QByteArray("[zorvik]\n  tOP = 1 \nLeft=2\n") << QByteArray("Zorvik") << QByteArray("Top") << QByteArray("5")
        << QByteArray("[zorvik]\nTop=5\nLeft=2\n");
    QTest::newRow("new key after the section's last line, before blank lines")
        << QByteArray("[Zorvik]\nTop=1\n\n\n[Other]\nX=1\n") << QByteArray("Zorvik") << QByteArray("Left")
        << QByteArray("3") << QByteArray("[Zorvik]\nTop=1\nLeft=3\n\n\n[Other]\nX=1\n");
    QTest::newRow("new key in an empty section")
        << QByteArray("[Zorvik]\n[Other]\n") << QByteArray("Zorvik") << QByteArray("Top") << QByteArray("1")
        << QByteArray("[Zorvik]\nTop=1\n[Other]\n");
    QTest::newRow("missing section added at the end")
        << QByteArray("[Other]\nX=1\n") << QByteArray("Zorvik") << QByteArray("Top") << QByteArray("1")
        << QByteArray("[Other]\nX=1\n[Zorvik]\nTop=1\n");
    QTest::newRow("empty file") << QByteArray() << QByteArray("Zorvik") << QByteArray("Top") << QByteArray("1")
                                << QByteArray("[Zorvik]\nTop=1\n");
    QTest::newRow("last line without line end gets one")
        << QByteArray("[Zorvik]\nTop=1") << QByteArray("Zorvik") << QByteArray("Left") << QByteArray("2")
        << QByteArray("[Zorvik]\nTop=1\nLeft=2\n");
    // The file's line end is LF, but LF alone after "X=1\r" would join the CR into a CRLF and the
    // CR would no longer belong to the line. CRLF is therefore added after it, and new lines still
    // end in LF.
    QTest::newRow("lone CR ending the file stays part of its line")
        << QByteArray("[Zorvik]\nX=1\r") << QByteArray("Zorvik") << QByteArray("Top") << QByteArray("2")
        << QByteArray("[Zorvik]\nX=1\r\r\nTop=2\n");
    // A rewrite replaces the text of the line and leaves its end as it was, even when there is
    // none.
    QTest::newRow("rewritten last line keeps having no line end")
        << QByteArray("[Zorvik]\nTop=1") << QByteArray("Zorvik") << QByteArray("Top") << QByteArray("2")
        << QByteArray("[Zorvik]\nTop=2");
    QTest::newRow("CRLF kept on rewrite")
        << QByteArray("[Zorvik]\r\nTop=1\r\nLeft=2\r\n") << QByteArray("Zorvik") << QByteArray("Top") << QByteArray("7")
        << QByteArray("[Zorvik]\r\nTop=7\r\nLeft=2\r\n");
    // The last line ends in CRLF, but the first ends in LF, so the added header and key take LF.
    QTest::newRow("the first line's end is the file's")
        << QByteArray("[Other]\nX=1\r\n") << QByteArray("Zorvik") << QByteArray("Top") << QByteArray("7")
        << QByteArray("[Other]\nX=1\r\n[Zorvik]\nTop=7\n");
    // X=1 has to be closed first, or the header would run on behind it; that line end follows the
    // file's style too.
    QTest::newRow("CRLF used for new lines")
        << QByteArray("[Other]\r\nX=1") << QByteArray("Zorvik") << QByteArray("Top") << QByteArray("7")
        << QByteArray("[Other]\r\nX=1\r\n[Zorvik]\r\nTop=7\r\n");
    // Left in the second section is found by a lookup, but a key found in neither goes into the
    // first, after its last line with text.
    QTest::newRow("section twice: a new key goes into the first")
        << QByteArray("[Zorvik]\nTop=1\n\n[Other]\n[zorvik]\nLeft=2\n") << QByteArray("Zorvik") << QByteArray("PRobot")
        << QByteArray("0") << QByteArray("[Zorvik]\nTop=1\nPRobot=0\n\n[Other]\n[zorvik]\nLeft=2\n");
    // Reading takes the first of two equal keys, so rewriting the second would leave the old value
    // in force.
    QTest::newRow("duplicate key: the first is rewritten")
        << QByteArray("[Zorvik]\nTop=1\nTop=2\n") << QByteArray("Zorvik") << QByteArray("Top") << QByteArray("3")
        << QByteArray("[Zorvik]\nTop=3\nTop=2\n");
    QTest::newRow("key before any section stays") << QByteArray("Top=1\n") << QByteArray("Zorvik") << QByteArray("Top")
                                                  << QByteArray("3") << QByteArray("Top=1\n[Zorvik]\nTop=3\n");
    QTest::newRow("empty value") << QByteArray("[Zorvik]\nName=Bob\n") << QByteArray("Zorvik") << QByteArray("Name")
                                 << QByteArray() << QByteArray("[Zorvik]\nName=\n");
    QTest::newRow("value with = and ;") << QByteArray() << QByteArray("Zorvik") << QByteArray("Name")
                                        << QByteArray("a=b;c") << QByteArray("[Zorvik]\nName=a=b;c\n");
    // A CR followed by more text does not end a line. At the very end of a value it would merge
    // with the LF, and such a value is refused.
    QTest::newRow("carriage return inside a value")
        << QByteArray("[Zorvik]\r\nName=x\r\n") << QByteArray("Zorvik") << QByteArray("Name") << QByteArray("a\rb")
        << QByteArray("[Zorvik]\r\nName=a\rb\r\n");
    QTest::newRow("byte-order mark stays in front")
        << QByteArray("\xEF\xBB\xBF[Zorvik]\r\nTop=1\r\n") << QByteArray("Zorvik") << QByteArray("Top")
        << QByteArray("2") << QByteArray("\xEF\xBB\xBF[Zorvik]\r\nTop=2\r\n");
    // The header follows the mark directly, and with no line to take a line end from, LF is used.
    QTest::newRow("byte-order mark alone") << QByteArray("\xEF\xBB\xBF") << QByteArray("Zorvik") << QByteArray("Top")
                                           << QByteArray("2") << QByteArray("\xEF\xBB\xBF[Zorvik]\nTop=2\n");
}

// The value is also read back from the same reader, so its lookup has to know of the write without
// the text being parsed again.
void TestIniFile::write()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, after);

    TIniFile ini(Bytes(before));
    QVERIFY(ini.WriteString(Bytes(section), Bytes(key), Bytes(value)));
    QCOMPARE(QByteArray::fromStdString(ini.Bytes()), after);
    QCOMPARE(QByteArray::fromStdString(ini.ReadString(Bytes(section), Bytes(key), "DEF")), value);
}

// Several writes, one after the other: what one write did is what the next
// one builds on. A read between them changes nothing.
void TestIniFile::writesInTurn_data()
{
    QTest::addColumn<QByteArray>("before");
    // "key=value" in section Zorvik, or "[section]key=value"; without "=", a read of the key
    QTest::addColumn<QByteArrayList>("writes");
    QTest::addColumn<QByteArray>("after");

    // The first write removes the CR along with the old value, so the second must judge the line
    // as it now is: a plain LF follows X=2, not the CRLF that the original line would have needed.
    QTest::newRow("lone CR ending the file, that line rewritten, then a key added")
        << QByteArray("[Zorvik]\nX=1\r") << QByteArrayList{"X=2", "Top=3"} << QByteArray("[Zorvik]\nX=2\nTop=3\n");
    // Top is not in the file when it is written the second time, only among the earlier writes. It
    // must be replaced there and keep its place before Left.
    QTest::newRow("a new key written twice stays one line")
        << QByteArray("[Other]\nX=1\n") << QByteArrayList{"Top=1", "Left=2", "Top=3"}
        << QByteArray("[Other]\nX=1\n[Zorvik]\nTop=3\nLeft=2\n");
    QTest::newRow("a new key written again in another spelling is one, spelled as last written")
        << QByteArray("[Zorvik]\n") << QByteArrayList{"Top=1", "TOP=2"} << QByteArray("[Zorvik]\nTOP=2\n");
    // One text goes in at the middle and another at the end, so neither may shift the place of the
    // other, and X=1 gets its line end just once.
    QTest::newRow("a key added in the middle and a section at the end of a file without a last line end")
        << QByteArray("[Zorvik]\nTop=1\n[Other]\nX=1") << QByteArrayList{"Left=2", "[New]K=3"}
        << QByteArray("[Zorvik]\nTop=1\nLeft=2\n[Other]\nX=1\n[New]\nK=3\n");
    QTest::newRow("a new section written in two spellings is one, spelled as first written")
        << QByteArray("[Other]\n") << QByteArrayList{"[zorvik]Top=1", "[ZORVIK]Left=2"}
        << QByteArray("[Other]\n[zorvik]\nTop=1\nLeft=2\n");
    // L joins the B section already begun, although A was written in between.
    QTest::newRow("sections the file lacks go at its end in the order first written")
        << QByteArray("[Other]\r\nX=1") << QByteArrayList{"[B]K=1", "[A]K=2", "[B]L=3"}
        << QByteArray("[Other]\r\nX=1\r\n[B]\r\nK=1\r\nL=3\r\n[A]\r\nK=2\r\n");
    // Looking for a key in A must not reserve a place for that section; B is written first and so
    // comes first.
    QTest::newRow("a section read before it is written still goes in the order first written")
        << QByteArray("[Other]\nX=1\n") << QByteArrayList{"[A]K", "[B]K=1", "[A]K=2"}
        << QByteArray("[Other]\nX=1\n[B]\nK=1\n[A]\nK=2\n");
}

void TestIniFile::writesInTurn()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArrayList, writes);
    QFETCH(QByteArray, after);

    // One step of a row, taken apart before the reader is used.
    struct TWrite {
        std::string Section, Key;
        std::optional<std::string> Value; // none for a read
    };
    QList<TWrite> parsed;
    for (const QByteArray& write : writes) {
        // Without a leading bracket this is -1, so that close + 1 is the start of the key in both
        // forms.
        const qsizetype close = write.startsWith('[') ? write.indexOf(']') : -1;
        const qsizetype eq = write.indexOf('=', close + 1);
        const qsizetype keyEnd = eq < 0 ? write.size() : eq;
        // "[A]K" has its bracket at 2 and no equals sign, so the key is the one byte from 3 and
        // there is no value. "Top=3" has -1 and 3, which gives the key "Top" and the value "3".
        parsed.append(
            {close < 0 ? "Zorvik" : Bytes(write.mid(1, close - 1)), Bytes(write.mid(close + 1, keyEnd - close - 1)),
                eq < 0 ? std::nullopt : std::optional<std::string>(Bytes(write.mid(eq + 1)))});
    }

    TIniFile ini(Bytes(before));
    for (const TWrite& write : parsed) {
        if (write.Value)
            QVERIFY(ini.WriteString(write.Section, write.Key, *write.Value));
        else
            ini.ReadString(write.Section, write.Key, "DEF");
    }
    QCOMPARE(QByteArray::fromStdString(ini.Bytes()), after);
    // A reader made from the finished text has to give the same answers as the one that was
    // written to. Both are asked for the final value, as an earlier write of the same key may have
    // been replaced.
    const TIniFile reread(ini.Bytes());
    for (const TWrite& write : parsed)
        QCOMPARE(reread.ReadString(write.Section, write.Key, "DEF"), ini.ReadString(write.Section, write.Key, "DEF"));
}

// Each row is a text that could not be read back as it was given, because the format would take
// part of it for something else.
void TestIniFile::writeRefused_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");

    // Written out, this would end the Name line early and add a Top entry nobody asked for.
    QTest::newRow("value with LF") << QByteArray("Zorvik") << QByteArray("Name") << QByteArray("a\nTop=1");
    QTest::newRow("value with CR") << QByteArray("Zorvik") << QByteArray("Name") << QByteArray("a\r");
    QTest::newRow("empty key") << QByteArray("Zorvik") << QByteArray("") << QByteArray("1");
    // The line would be "a=b=1", which reads as key a with value "b=1".
    QTest::newRow("key with =") << QByteArray("Zorvik") << QByteArray("a=b") << QByteArray("1");
    QTest::newRow("key with line break") << QByteArray("Zorvik") << QByteArray("a\nb") << QByteArray("1");
    QTest::newRow("key like a section") << QByteArray("Zorvik") << QByteArray("[x]") << QByteArray("1");
    QTest::newRow("key like a comment") << QByteArray("Zorvik") << QByteArray(";x") << QByteArray("1");
    // Blanks around a key are dropped when reading, so this one would come back as Top.
    QTest::newRow("key with a blank at its end") << QByteArray("Zorvik") << QByteArray("Top ") << QByteArray("1");
    QTest::newRow("section with ]") << QByteArray("a]b") << QByteArray("Top") << QByteArray("1");
    QTest::newRow("empty section") << QByteArray("") << QByteArray("Top") << QByteArray("1");
    QTest::newRow("section with line break") << QByteArray("a\r\nb") << QByteArray("Top") << QByteArray("1");
}

// The refusal must come before any change: the bytes are compared as well as the result.
void TestIniFile::writeRefused()
{
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);

    const std::string before = "[Zorvik]\nName=Bob\n";
    TIniFile ini(before);
    QVERIFY(!ini.WriteString(Bytes(section), Bytes(key), Bytes(value)));
    QCOMPARE(ini.Bytes(), before);
}

void TestIniFile::awkwardInput_data()
{
    QTest::addColumn<QByteArray>("content");

    // The seed is fixed, and the standard defines the numbers of this generator, so a failing run
    // can be repeated with the same bytes.
    std::mt19937 dice(20240601);
    QByteArray garbage(1 << 20, '\0');
    for (char& c : garbage) c = static_cast<char>(dice());
    QTest::newRow("binary garbage") << garbage;

    QByteArray manyLines;
    // Each round adds 10 bytes, 4,000,000 in all, with seven section names repeated over and over.
    // A reader that searched all earlier sections for each header would take very long here.
    for (int i = 0; i < 400000; ++i) manyLines += "[S" + QByteArray::number(i % 7) + "]\nk=v\n\n";
    QTest::newRow("several megabytes of short lines") << manyLines;

    QTest::newRow("100,000-character line") << "[Zorvik]\nName=" + QByteArray(100000, 'x') + "\n";
    QTest::newRow("100,000-character section line") << "[" + QByteArray(100000, 'Z') + "]\n";
    QTest::newRow("NUL bytes everywhere") << QByteArray(5000, '\0');
    QTest::newRow("only line ends") << QByteArray(200000, '\n');
    // A CR alone ends no line, so this is one line of 200,000 characters without a line end.
    QTest::newRow("only carriage returns") << QByteArray(200000, '\r');
    QTest::newRow("byte-order mark and garbage") << "\xEF\xBB\xBF" + garbage.left(4096);
}

// Whatever the bytes, the file comes back unchanged until written, and
// every key written reads back as written.
void TestIniFile::awkwardInput()
{
    QFETCH(QByteArray, content);

    TIniFile ini(Bytes(content));
    QCOMPARE(QByteArray::fromStdString(ini.Bytes()), content);

    // The keys are added one by one, so finding the place for a new key must stay cheap even in
    // the largest rows.
    for (int i = 0; i < 24; ++i) QVERIFY(ini.WriteInteger("Zorvik", "Key" + std::to_string(i), i * 1000));
    QVERIFY(ini.WriteString("Zorvik", "Name", "\x83\x7B\x83\x4E"));

    const std::string bytes = ini.Bytes();
    TIniFile reread(bytes);
    // The default of -1 is never written, so a lost key cannot pass as a value; Key0 holds a real
    // 0.
    for (int i = 0; i < 24; ++i) QCOMPARE(reread.ReadInteger("Zorvik", "Key" + std::to_string(i), -1), i * 1000);
    QCOMPARE(reread.ReadString("Zorvik", "Name", ""), std::string("\x83\x7B\x83\x4E"));
}

// A look into a section that runs out of memory half way leaves nothing
// half known: once there is memory again, the same reader finds the
// section's keys, reads and writes them.
void TestIniFile::lookCutShortByMemory()
{
    // The text is built while memory is still unlimited, since it needs more than the limit set
    // below in one block.
    std::string text = "[Zorvik]\n";
    for (int i = 0; i < 100000; ++i) text += "K" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    // Top comes last, so an index abandoned half way and then taken for complete would not hold
    // it, and the lookup would return the default 0.
    text += "Top=7\n";
    TIniFile ini(text);

    // The key index of that section needs a block of 1 MiB on the way.
    RefuseAllocationsFrom = 512 * 1024;
    bool refused = false;
    try {
        // The value is of no interest here, only that the failed allocation reaches the caller as
        // an exception.
        ini.ReadInteger("Zorvik", "Top", 0);
    } catch (const std::bad_alloc&) {
        refused = true;
    }
    // Set back before the first check, because QVERIFY leaves the function when it fails and the
    // limit would then stay in force for Qt's own code.
    RefuseAllocationsFrom = std::numeric_limits<size_t>::max();
    QVERIFY(refused);

    QCOMPARE(ini.ReadInteger("Zorvik", "Top", 0), 7);
    QCOMPARE(ini.ReadInteger("Zorvik", "K99999", 0), 99999);
    QVERIFY(ini.WriteInteger("Zorvik", "K5", 55));
    QVERIFY(ini.WriteInteger("Zorvik", "Left", 3));
    // The searched text includes both line ends, 6 characters in all, so it matches the whole K5
    // line and not the start of another. Left was new and therefore follows Top, the last line of
    // the section.
    QCOMPARE(ini.Bytes(), text.replace(text.find("\nK5=5\n"), 6, "\nK5=55\n") + "Left=3\n");
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
