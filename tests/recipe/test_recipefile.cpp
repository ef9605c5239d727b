#include "recipe/RecipeFile.h"

#include <QtTest>

using recipe::ReadOutcome;
using recipe::RecipeFields;

Q_DECLARE_METATYPE(RecipeFields)

namespace {

// The bytes of a literal that holds NULs, without its terminating NUL.
template <qsizetype N> QByteArray bytes(const char (&data)[N])
{
    return QByteArray(data, N - 1);
}

const QByteArray kTea = bytes("\0\0Tea\0\0Water\r\nMint\0\0Boil\0\0\0\0");

QByteArray withDate(const QByteArray& date)
{
    return date + bytes("\0\0n\0\0i\0\0d\0\0f\0\0");
}

} // namespace

class TestRecipeFile : public QObject
{
    Q_OBJECT
private slots:
    void reading_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<QStringList>("fields"); // date, name, ingredients, directions, from

        QTest::newRow("the Tea example")
            << kTea << true << QStringList{"", "Tea", "Water\r\nMint", "Boil", ""};
        QTest::newRow("five empty fields")
            << QByteArray(10, '\0') << true << QStringList{"", "", "", "", ""};
        QTest::newRow("empty file") << QByteArray() << false << QStringList{};
        QTest::newRow("plain text")
            << QByteArray("Pancakes\r\nflour, eggs, milk\r\n" + QByteArray(60, 'x')) << false
            << QStringList{};
        QTest::newRow("date of 48 bytes")
            << withDate(QByteArray(48, 'd')) << true
            << QStringList{QString(48, QLatin1Char('d')), "n", "i", "d", "f"};
        QTest::newRow("date of 49 bytes")
            << withDate(QByteArray(49, 'd')) << false << QStringList{};
        // A NUL with the byte after it counts one unit.
        QByteArray pairs;
        for (int i = 0; i < 48; ++i)
            pairs += bytes("\0a");
        QTest::newRow("date of 48 NUL pairs")
            << withDate(pairs) << true << QStringList{"", "n", "i", "d", "f"};
        QTest::newRow("date of 49 NUL pairs")
            << withDate(pairs + bytes("\0a")) << false << QStringList{};
        QTest::newRow("A NUL B shows A") << bytes("A\0B\0\0n\0\0i\0\0d\0\0f\0\0") << true
                                         << QStringList{"A", "n", "i", "d", "f"};
        QTest::newRow("three NULs: the third begins the next field")
            << bytes("x\0\0\0y\0\0i\0\0d\0\0f\0\0") << true << QStringList{"x", "", "i", "d", "f"};
        QTest::newRow("bytes after the fifth field ignored")
            << kTea + QByteArray("trailing junk") << true
            << QStringList{"", "Tea", "Water\r\nMint", "Boil", ""};
        QTest::newRow("file ends inside the date")
            << QByteArray("12 May") << false << QStringList{};
        QTest::newRow("byte 26 inside the date")
            << bytes("12\x1a\0\0n\0\0") << false << QStringList{};
        QTest::newRow("file ends inside the directions")
            << bytes("1\0\0Soup\0\0Water\0\0Boil the wa") << true
            << QStringList{"1", "Soup", "Water", "Boil the wa", ""};
        QTest::newRow("byte 26 inside the directions ends them")
            << bytes("1\0\0Soup\0\0Water\0\0Boil\x1a more\0\0from\0\0") << true
            << QStringList{"1", "Soup", "Water", "Boil", ""};
        QTest::newRow("a NUL at the very end of the name")
            << bytes("1\0\0Soup\0") << true << QStringList{"1", "Soup", "", "", ""};
        QTest::newRow("Windows-1252 bytes")
            << bytes("\0\0Cr\xe8me br\xfbl\xe9\x65\0\0\x80 5\0\0\0\0\0\0") << true
            << QStringList{"", QString::fromUtf8("Crème brûlée"), QString::fromUtf8("€ 5"), "", ""};
    }

    void reading()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, loads);
        QFETCH(QStringList, fields);
        RecipeFields f;
        const ReadOutcome outcome = recipe::parseRecipe(file, f);
        QCOMPARE(outcome == ReadOutcome::Loaded, loads);
        if (loads)
            QCOMPARE(QStringList({f.date, f.name, f.ingredients, f.directions, f.from}), fields);
    }

    void writingGivesTheExactBytes()
    {
        const RecipeFields tea{.name = "Tea", .ingredients = "Water\r\nMint", .directions = "Boil"};
        QCOMPARE(recipe::recipeBytes(tea), kTea);
        QCOMPARE(recipe::recipeBytes(RecipeFields{}), QByteArray(10, '\0'));
    }

    void everyFieldCharacterReadsBack()
    {
        QString all;
        for (int b = 1; b < 256; ++b) {
            if (b != 26)
                all += QChar(b < 0x80 || b >= 0xA0 ? b : 0);
        }
        all.remove(QChar(0));
        all += QString::fromUtf8("€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ");
        const RecipeFields in{.date = all.left(40),
                              .name = all,
                              .ingredients = all + "\r\n" + all,
                              .directions = all,
                              .from = all};
        RecipeFields out;
        QCOMPARE(recipe::parseRecipe(recipe::recipeBytes(in), out), ReadOutcome::Loaded);
        QCOMPARE(QStringList({out.date, out.name, out.ingredients, out.directions, out.from}),
                 QStringList({in.date, in.name, in.ingredients, in.directions, in.from}));
    }
};

QTEST_MAIN(TestRecipeFile)
#include "test_recipefile.moc"
