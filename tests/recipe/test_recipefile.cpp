/*
 * Checks how a recipe's five text fields are read from and written to the bytes of a file, where
 * two NULs close each field and a leading byte-order mark selects UTF-8 over Windows-1252. The
 * reading table sends every row through parseRecipe, then splitRecipe with fieldText, and, for
 * files of up to 256 bytes, readRecipe on a pipe; all the routes must agree. The writing table
 * fixes the exact bytes of recipeBytes and reads them back. Two last tests send whole character
 * sets through both directions.
 */
#include "recipe/RecipeFile.h"

#include <QtTest>
#include <fcntl.h>
#include <unistd.h>

using recipe::ReadOutcome;
using recipe::RecipeFields;

Q_DECLARE_METATYPE(RecipeFields)

namespace {

// The bytes of a literal that holds NULs, without its terminating NUL.
template <qsizetype N> QByteArray bytes(const char (&data)[N])
{
    // N counts the terminating NUL, hence N - 1. The length has to be passed: built from a bare
    // pointer, the array would stop at the first NUL, and kTea would be empty.
    return QByteArray(data, N - 1);
}

// The fields follow in the order date, name, ingredients, directions, from. The first two NULs
// close an empty date, and the last four close the directions and an empty last field.
const QByteArray kTea = bytes("\0\0Tea\0\0Water\r\nMint\0\0Boil\0\0\0\0");

// Closes the given date and adds four one-letter fields, so that only the date decides whether a
// row loads.
QByteArray withDate(const QByteArray& date)
{
    return date + bytes("\0\0n\0\0i\0\0d\0\0f\0\0");
}

const QByteArray kMark = "\xEF\xBB\xBF";

// Measures the text up to its first NUL, so the tables add the NULs between fields with bytes()
// instead of writing them into the u8 literal.
QByteArray utf8(const char8_t* text)
{
    return QByteArray(reinterpret_cast<const char*>(text));
}

QString text(const char8_t* text)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(text));
}

QByteArray repeated(const QByteArray& piece, int times)
{
    QByteArray out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// The order must stay that of the file and of the tables' "fields" column, since the lists are
// compared position by position.
QStringList listOf(const RecipeFields& f)
{
    return {f.date, f.name, f.ingredients, f.directions, f.from};
}

// A character of four bytes in UTF-8, two code units in a QString.
const char8_t* const kDumpling = u8"\U0001F95F";

} // namespace

// Each function ending in _data fills the table for the test of the same name, which runs once per
// row.
class TestRecipeFile : public QObject
{
    Q_OBJECT
private slots:
    void reading_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("loads");
        // Left empty in rows that must not load; reading() looks at it only when "loads" is true.
        QTest::addColumn<QStringList>("fields"); // date, name, ingredients, directions, from

        QTest::newRow("the Tea example")
            << kTea << true << QStringList{"", "Tea", "Water\r\nMint", "Boil", ""};
        QTest::newRow("five empty fields")
            << QByteArray(10, '\0') << true << QStringList{"", "", "", "", ""};
        QTest::newRow("empty file") << QByteArray() << false << QStringList{};
        // Without a NUL the date never closes, so ordinary text is refused instead of being shown
        // as one long date.
        QTest::newRow("plain text")
            << QByteArray("Pancakes\r\nflour, eggs, milk\r\n" + QByteArray(60, 'x')) << false
            << QStringList{};
        // The date may be 48 units long at most; this row and the next stand on either side of
        // that limit.
        QTest::newRow("date of 48 bytes")
            << withDate(QByteArray(48, 'd')) << true
            << QStringList{QString(48, QLatin1Char('d')), "n", "i", "d", "f"};
        QTest::newRow("date of 49 bytes")
            << withDate(QByteArray(49, 'd')) << false << QStringList{};
        // A NUL with the byte after it counts one unit.
        QByteArray pairs;
        for (int i = 0; i < 48; ++i)
            pairs += bytes("\0a");
        // 96 bytes but only 48 units, so the date passes. It reads as empty because a field's text
        // ends at its first NUL.
        QTest::newRow("date of 48 NUL pairs")
            << withDate(pairs) << true << QStringList{"", "n", "i", "d", "f"};
        QTest::newRow("date of 49 NUL pairs")
            << withDate(pairs + bytes("\0a")) << false << QStringList{};
        // The first NUL takes B with it and so does not close the field; the pair after B does.
        QTest::newRow("A NUL B shows A") << bytes("A\0B\0\0n\0\0i\0\0d\0\0f\0\0") << true
                                         << QStringList{"A", "n", "i", "d", "f"};
        // The first two NULs after x close the date. The third pairs with y inside the name, which
        // therefore shows nothing.
        QTest::newRow("three NULs: the third begins the next field")
            << bytes("x\0\0\0y\0\0i\0\0d\0\0f\0\0") << true << QStringList{"x", "", "i", "d", "f"};
        QTest::newRow("bytes after the fifth field ignored")
            << kTea + QByteArray("trailing junk") << true
            << QStringList{"", "Tea", "Water\r\nMint", "Boil", ""};
        // The date must be closed for a file to count as a recipe; a later field may be cut short,
        // as the rows on the directions show.
        QTest::newRow("file ends inside the date")
            << QByteArray("12 May") << false << QStringList{};
        // Byte 26 acts as the end of the file, so this date is as unfinished as the one above.
        QTest::newRow("byte 26 inside the date")
            << bytes("12\x1a\0\0n\0\0") << false << QStringList{};
        QTest::newRow("file ends inside the directions")
            << bytes("1\0\0Soup\0\0Water\0\0Boil the wa") << true
            << QStringList{"1", "Soup", "Water", "Boil the wa", ""};
        // Nothing behind byte 26 is read: " more" is dropped and the last field stays empty,
        // though the bytes for it are there.
        QTest::newRow("byte 26 inside the directions ends them")
            << bytes("1\0\0Soup\0\0Water\0\0Boil\x1a more\0\0from\0\0") << true
            << QStringList{"1", "Soup", "Water", "Boil", ""};
        // A NUL with no byte after it neither closes the name nor spoils it; the fields not
        // reached are empty.
        QTest::newRow("a NUL at the very end of the name")
            << bytes("1\0\0Soup\0") << true << QStringList{"1", "Soup", "", "", ""};
        // The e after \xe9 is written \x65 because a hex escape takes in every hex digit that
        // follows it. Byte 80 is the euro sign here, where Latin-1 has a control character.
        QTest::newRow("Windows-1252 bytes")
            << bytes("\0\0Cr\xe8me br\xfbl\xe9\x65\0\0\x80 5\0\0\0\0\0\0") << true
            << QStringList{"", QString::fromUtf8("Crème brûlée"), QString::fromUtf8("€ 5"), "", ""};
        QTest::newRow("the mark's first two bytes only: Windows-1252")
            << bytes("\xef\xbbx\0\0\0\0\0\0\0\0\0\0") << true
            << QStringList{QString::fromUtf8("ï»x"), "", "", "", ""};
        // C5 82 would be ł in UTF-8. The encoding is chosen by the mark alone, not guessed from
        // the bytes.
        QTest::newRow("UTF-8 bytes without the mark are Windows-1252")
            << bytes("\0\0\xc5\x82\0\0\0\0\0\0\0\0") << true
            << QStringList{"", QString::fromUtf8("Å‚"), "", "", ""};

        // Behind the byte-order mark: UTF-8, by the same rules.
        QTest::newRow("UTF-8 behind the mark")
            << kMark + utf8(u8"12 мая") + bytes("\0\0") + utf8(u8"Пельмени") + bytes("\0\0") +
                   utf8(u8"мука\r\nłódź") + bytes("\0\0") + utf8(u8"Варить.") + bytes("\0\0") +
                   utf8(u8"Μαμά") + bytes("\0\0")
            << true
            << QStringList{text(u8"12 мая"), text(u8"Пельмени"), text(u8"мука\r\nłódź"),
                           text(u8"Варить."), text(u8"Μαμά")};
        // The mark is no part of the date, so this is refused like the empty file.
        QTest::newRow("a mark alone") << kMark << false << QStringList{};
        QTest::newRow("a mark and five empty fields")
            << kMark + QByteArray(10, '\0') << true << QStringList{"", "", "", "", ""};
        // 96 bytes behind the mark, yet within the limit: characters are counted, not bytes.
        QTest::newRow("mark, date of 48 two-byte characters")
            << kMark + withDate(repeated(utf8(u8"ł"), 48)) << true
            << QStringList{QString(48, QChar(0x142)), "n", "i", "d", "f"};
        QTest::newRow("mark, date of 49 two-byte characters")
            << kMark + withDate(repeated(utf8(u8"ł"), 49)) << false << QStringList{};
        // 48 characters make 192 bytes in the file and 96 code units in a QString, so neither of
        // those can be the measure.
        QTest::newRow("mark, date of 48 four-byte characters")
            << kMark + withDate(repeated(utf8(kDumpling), 48)) << true
            << QStringList{text(kDumpling).repeated(48), "n", "i", "d", "f"};
        QTest::newRow("mark, date of 49 four-byte characters")
            << kMark + withDate(repeated(utf8(kDumpling), 49)) << false << QStringList{};
        // A NUL and the whole character after it make one unit, here three bytes long. Pairing the
        // NUL with a single byte would leave half a character behind.
        QTest::newRow("mark, date of 48 NULs each with a character")
            << kMark + withDate(repeated(bytes("\0") + utf8(u8"ł"), 48)) << true
            << QStringList{"", "n", "i", "d", "f"};
        QTest::newRow("mark, date of 49 NULs each with a character")
            << kMark + withDate(repeated(bytes("\0") + utf8(u8"ł"), 49)) << false << QStringList{};
        const QByteArray dumpling = utf8(kDumpling);
        QTest::newRow("a four-byte character in every field")
            << kMark + repeated(dumpling + bytes("\0\0"), 5) << true
            << QStringList(5, text(kDumpling));
        QTest::newRow("two NULs inside UTF-8 text close the field there")
            << kMark + utf8(u8"1") + bytes("\0\0") + utf8(u8"Пель") + bytes("\0\0") +
                   utf8(u8"мени") + bytes("\0\0d\0\0f\0\0")
            << true << QStringList{"1", text(u8"Пель"), text(u8"мени"), "d", "f"};
        // The single NUL pairs with the two bytes of "м", so the name goes on to the next two
        // NULs, but its text stops at "Пель".
        QTest::newRow("a NUL with a character after it belongs to the field")
            << kMark + utf8(u8"1") + bytes("\0\0") + utf8(u8"Пель") + bytes("\0") + utf8(u8"мени") +
                   bytes("\0\0i\0\0d\0\0f\0\0")
            << true << QStringList{"1", text(u8"Пель"), "i", "d", "f"};
        // Just one mark is taken off. The second decodes to U+FEFF and has to survive as text, so
        // a decoder that drops a leading mark by itself would fail here.
        QTest::newRow("a mark after the mark is the date's first character")
            << kMark + kMark + bytes("x\0\0\0\0\0\0\0\0\0\0") << true
            << QStringList{QChar(0xFEFF) + QStringLiteral("x"), "", "", "", ""};
        // FF can never occur in UTF-8, but it stands behind byte 26 and so is not judged.
        QTest::newRow("UTF-8: byte 26 inside the ingredients ends them")
            << kMark + bytes("1\0\0") + utf8(u8"Суп") + bytes("\0\0") + utf8(u8"Вода") +
                   bytes("\x1a") + bytes("\xff\0\0d\0\0")
            << true << QStringList{"1", text(u8"Суп"), text(u8"Вода"), "", ""};
        QTest::newRow("UTF-8: the file ends inside the directions")
            << kMark + bytes("1\0\0Soup\0\0Water\0\0") + utf8(u8"Варить") << true
            << QStringList{"1", "Soup", "Water", text(u8"Варить"), ""};
        // Once the fifth field is closed the check of the encoding stops too: C3 needs a
        // continuation byte, 28 is none, and the file still loads.
        QTest::newRow("UTF-8: bytes after the fifth field are ignored, malformed or not")
            << kMark + QByteArray(10, '\0') + bytes("\xc3\x28\xff") << true
            << QStringList{"", "", "", "", ""};

        // Bytes that are not UTF-8 behind the mark: no recipe, never an altered text.
        const auto invalid = [](const char* name, const QByteArray& field) {
            // The bytes under test become the name, between a sound date and three sound fields,
            // so nothing else can cause the refusal.
            QTest::newRow(name) << kMark + bytes("1\0\0") + field + bytes("\0\0i\0\0d\0\0f\0\0")
                                << false << QStringList{};
        };
        // E8 announces a three-byte character in UTF-8, but "m" is no continuation byte.
        invalid("a Windows-1252 byte behind the mark", bytes("Cr\xe8me"));
        // The literal is split because "b" is a hex digit and would otherwise be read as part of
        // the escape.
        invalid("a lone continuation byte", bytes("a\x80"
                                                  "b"));
        invalid("a lead byte without its continuation", bytes("a\xc5"
                                                              "b"));
        // C0 AF spells "/" (2F) in two bytes, though it fits in one; UTF-8 allows only the
        // shortest form.
        invalid("an overlong form", bytes("\xc0\xaf"));
        // ED A0 80 works out to U+D800, half of a UTF-16 pair and no character by itself.
        invalid("an encoded surrogate", bytes("\xed\xa0\x80"));
        // F4 90 80 80 works out to U+110000, one past the last code point.
        invalid("past U+10FFFF", bytes("\xf4\x90\x80\x80"));
        // F0 calls for four bytes and only three come before the NULs.
        invalid("a character cut short by the closing NULs", bytes("ok\xf0\x9f\xa5"));
        // The text would be "ok" either way, but the bytes hidden behind a NUL must be valid as
        // well.
        invalid("malformed after a NUL, where the window shows nothing", bytes("ok\0\xff"));
        QTest::newRow("malformed in the date")
            << kMark + bytes("\xff\0\0n\0\0i\0\0d\0\0f\0\0") << false << QStringList{};
        // Ending inside a field is allowed, ending inside a character is not: C3 lacks its second
        // byte.
        QTest::newRow("a character cut short by the end of the file")
            << kMark + bytes("1\0\0Soup\0\0Wat\xc3") << false << QStringList{};
        // C3 A9 would be é, but byte 26 between them ends the file and leaves C3 alone.
        QTest::newRow("a character cut short by byte 26")
            << kMark + bytes("1\0\0Soup\0\0Wat\xc3\x1a\xa9") << false << QStringList{};
        // E2 80 80 is a whole character, U+2000; the 80 after it has no lead byte, and the run
        // goes on far beyond any date.
        QTest::newRow("a long run of continuation bytes in the date")
            << kMark + bytes("\xe2") + QByteArray(100000, '\x80') + bytes("\0\0") << false
            << QStringList{};
    }

    void reading()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, loads);
        QFETCH(QStringList, fields);
        RecipeFields f;
        const ReadOutcome outcome = recipe::parseRecipe(file, f);
        // The table tells only loaded from refused; which refusal it is gets compared further
        // down, between the two readers.
        QCOMPARE(outcome == ReadOutcome::Loaded, loads);
        if (loads)
            QCOMPARE(listOf(f), fields);

        // Split into fields' bytes (as the recipe book reads), the same files load, with the
        // same text; into fields used before, as the book uses them file after file.
        recipe::RecipeBytes split;
        // Old bytes that must not show through: the row ending in the name never reaches the
        // directions, yet expects them empty.
        split.directions = QByteArray(1000, 'x');
        QCOMPARE(recipe::splitRecipe(file, split) == ReadOutcome::Loaded, loads);
        if (loads) {
            QStringList texts;
            for (const QByteArray* field : split.inFileOrder())
                texts << recipe::fieldText(*field, split.utf8).value_or(QStringLiteral("(none)"));
            // A field that gives no text stands here as "(none)", which no row expects, so it
            // shows up as a difference.
            QCOMPARE(texts, fields);
        }

        // From a file descriptor that hands out one byte per read, as a slow pipe may: the mark
        // and every character are then split across reads. (A packet pipe of 1 MiB, the usual
        // most, holds 256 packets.)
        if (file.size() > 256)
            return;
        int fds[2];
        // O_DIRECT puts the pipe in packet mode: each write stays a packet of its own and a read
        // returns one at most. Without it the bytes would run together and arrive in one read.
        QVERIFY(::pipe2(fds, O_DIRECT | O_CLOEXEC) == 0);
        // Everything is written before anything is read, on one thread, so a full pipe would block
        // the test for good. Each one-byte packet takes up a whole page, hence 256 pages for 256
        // bytes.
        QVERIFY(::fcntl(fds[1], F_SETPIPE_SZ, 256 * 4096) > 0);
        for (char c : file)
            QVERIFY(::write(fds[1], &c, 1) == 1);
        ::close(fds[1]);
        // The write end is closed by now, so the reader meets the end of the file after the last
        // byte instead of waiting for more.
        RecipeFields g;
        const ReadOutcome piecewise = recipe::readRecipe(fds[0], g);
        ::close(fds[0]);
        QCOMPARE(piecewise, outcome);
        if (loads)
            QCOMPARE(listOf(g), fields);
    }

    void writing_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QByteArray>("file");

        QTest::newRow("the Tea example")
            << QStringList{"", "Tea", "Water\r\nMint", "Boil", ""} << kTea;
        QTest::newRow("five empty fields") << QStringList(5, QString()) << QByteArray(10, '\0');
        // œ, € and Š lie in 80 to 9F, where Windows-1252 and Latin-1 differ, so a test for code
        // points below 256 would wrongly send this recipe to UTF-8.
        QTest::newRow("Windows-1252 has every character: Windows-1252")
            << QStringList{"", text(u8"Crème brûlée"), text(u8"½ l, 2 œufs"), text(u8"90 °, 5 €"),
                           text(u8"Šárka")}
            << bytes("\0\0Cr\xe8me br\xfbl\xe9\x65\0\0\xbd l, 2 \x9c\x75\x66s\0\0"
                     "90 \xb0, 5 \x80\0\0\x8a\xe1rka\0\0");
        // The encoding holds for the whole file: because of ł, è and û take two bytes as well. The
        // eight NULs at the end close the name and three empty fields.
        QTest::newRow("one character beyond it: UTF-8 behind the mark")
            << QStringList{"", text(u8"Crème łódź"), "", "", ""}
            << kMark + bytes("\0\0") + utf8(u8"Crème łódź") + QByteArray(8, '\0');
        QTest::newRow("Cyrillic and Greek")
            << QStringList{text(u8"1 мая"), text(u8"Пельмени"), text(u8"мука\r\nвода"), "Boil",
                           text(u8"Γιαγιά")}
            << kMark + utf8(u8"1 мая") + bytes("\0\0") + utf8(u8"Пельмени") + bytes("\0\0") +
                   utf8(u8"мука\r\nвода") + bytes("\0\0Boil\0\0") + utf8(u8"Γιαγιά") +
                   bytes("\0\0");
        QTest::newRow("a four-byte character in every field")
            << QStringList(5, text(kDumpling))
            << kMark + repeated(utf8(kDumpling) + bytes("\0\0"), 5);
        // In Windows-1252 these bytes would begin as the mark does and read back as UTF-8.
        QTest::newRow("a date beginning with the mark's three characters: UTF-8")
            << QStringList{text(u8"ï»¿ 1 May"), "", "", "", ""}
            << kMark + utf8(u8"ï»¿ 1 May") + QByteArray(10, '\0');
        // With an empty date the file begins with two NULs, so these bytes cannot be taken for the
        // mark.
        QTest::newRow("the mark's characters later on: Windows-1252")
            << QStringList{"", text(u8"ï»¿"), "", "", ""}
            << bytes("\0\0\xef\xbb\xbf\0\0\0\0\0\0\0\0");
    }

    void writing()
    {
        QFETCH(QStringList, fields);
        QFETCH(QByteArray, file);
        const RecipeFields in{.date = fields[0],
                              .name = fields[1],
                              .ingredients = fields[2],
                              .directions = fields[3],
                              .from = fields[4]};
        // The bytes are compared before reading back, since a writer and a reader that share a
        // mistake would still agree with each other.
        QCOMPARE(recipe::recipeBytes(in), file);
        RecipeFields out;
        QCOMPARE(recipe::parseRecipe(file, out), ReadOutcome::Loaded);
        QCOMPARE(listOf(out), fields);
    }

    void everyFieldCharacterReadsBack()
    {
        QString all;
        for (int b = 1; b < 256; ++b) {
            // Below 80 and from A0 on, a byte's value is also its Unicode code point. The 32
            // values between become NUL for now and are removed below; byte 26 is left out because
            // it ends the file.
            if (b != 26)
                all += QChar(b < 0x80 || b >= 0xA0 ? b : 0);
        }
        all.remove(QChar(0));
        // The 27 characters Windows-1252 assigns in 80 to 9F; the other five values there have
        // none.
        all += QString::fromUtf8("€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ");
        // Cut to 40 characters to stay within the date's limit of 48; the other fields take the
        // full set.
        const RecipeFields in{.date = all.left(40),
                              .name = all,
                              .ingredients = all + "\r\n" + all,
                              .directions = all,
                              .from = all};
        RecipeFields out;
        QCOMPARE(recipe::parseRecipe(recipe::recipeBytes(in), out), ReadOutcome::Loaded);
        QCOMPARE(listOf(out), listOf(in));
    }

    // Every character a field may hold: all of the Basic Multilingual Plane but NUL, byte 26 and
    // the surrogates, and characters from each plane beyond it.
    void everyUnicodeCharacterReadsBack()
    {
        QString all;
        for (char32_t c = 1; c < 0x10000; ++c) {
            if (c != 26 && !QChar::isSurrogate(c))
                all += QChar(char16_t(c));
        }
        // Each of these needs two code units in a QString, so it cannot be added as one QChar as
        // in the loop above.
        for (char32_t c : {0x10000u, 0x1F95Fu, 0x1F468u, 0x2A6D6u, 0xE0001u, 0x10FFFDu})
            all += QString::fromUcs4(&c, 1);
        // 24 dumplings and 6 times 4 letters make 48 characters, just the limit, though they take
        // 72 code units and 138 bytes.
        const QString date = text(kDumpling).repeated(24) + text(u8"łódź").repeated(6);
        const RecipeFields in{.date = date,
                              .name = all,
                              .ingredients = all + "\r\n" + all,
                              .directions = all,
                              .from = all};
        const QByteArray file = recipe::recipeBytes(in);
        // Most of these characters are not in Windows-1252, so the file must be UTF-8 and say so
        // at its start.
        QVERIFY(file.startsWith(kMark));
        RecipeFields out;
        QCOMPARE(recipe::parseRecipe(file, out), ReadOutcome::Loaded);
        QVERIFY(listOf(out) == listOf(in)); // QCOMPARE would print megabytes
    }
};

QTEST_MAIN(TestRecipeFile)
#include "test_recipefile.moc"
