// MealMaster files as a user has them: both header styles, several recipes in a file, one and
// two columns of ingredients, continuation lines, section headings, the three encodings such
// files come in, stray control bytes, and files broken in each way a reader can meet.

#include "Imported.h"

#include "interchange/MealMasterReader.h"

using interchange::ImportedRecipe;
using interchange::ReadLimits;
using interchange::ReadSummary;

namespace {

// Writes MealMaster files as bytes, runs them through readMealMaster and compares the outcome as
// plain strings. readAll fills this struct from the sink and from the summary that the reader
// returns. The two large samples cover the two header styles, while mmRecipe and simple make
// matching pairs of small input and expected output. The samples are also joined, cut and
// re-broken to form further cases, so a change to one of them reaches many tests.
struct Read
{
    QList<QStringList> recipes;
    QStringList skipped;
    QString failure;
    bool stopped = false;
};

// A negative stopAfter lets the reading run to the end; otherwise the sink asks for a stop once
// that many recipes have arrived.
Read readAll(const QByteArray& bytes, const ReadLimits& limits = {}, int stopAfter = -1)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    Read out;
    const ReadSummary s = interchange::readMealMaster(
        buffer,
        [&](ImportedRecipe&& r) {
            out.recipes << shown(r);
            // The recipe is already stored when the count is checked, so with stopAfter at 1 the
            // first one is kept and the answer is false at once.
            return stopAfter < 0 || out.recipes.size() < stopAfter;
        },
        limits);
    for (const auto& p : s.skipped)
        out.skipped << p.text;
    out.failure = s.failure ? s.failure->text : QString();
    out.stopped = s.stopped;
    return out;
}

// The break also follows the last line, so results can be joined end to end and a new header still
// starts on its own line.
QByteArray lines(const QList<QByteArray>& l, const QByteArray& brk = "\r\n")
{
    QByteArray out;
    for (const QByteArray& x : l)
        out += x + brk;
    return out;
}

const QByteArray kSoup = lines({
    "MMMMM----- Recipe via Meal-Master (tm) v8.06",
    " ",
    "      Title: Barley Soup",
    " Categories: Soups, Winter",
    "   Servings: 4",
    " ",
    "      1 c  Pearl barley",
    "      2 l  Water",
    "           Salt and pepper to",
    "           -taste",
    " ",
    "MMMMM--------------------------GARNISH-----------------------------",
    "      2 tb Parsley; chopped",
    " ",
    "  Rinse the barley. Bring the water to a boil and",
    "  add the barley.",
    " ",
    "  Simmer for an hour.",
    " ",
    "MMMMM",
});

// A line that starts with "-" in the ingredient column continues the one above: the hyphen goes
// and a space joins them. The heading inside the row of dashes becomes an ingredient line of its
// own. Wrapped directions are joined up to the next blank line.
const QStringList kSoupExpected =
    expected("", "Barley Soup",
             {"1 c Pearl barley", "2 l Water", "Salt and pepper to taste", "GARNISH",
              "2 tb Parsley; chopped"},
             {"Serves 4", "Rinse the barley. Bring the water to a boil and add the barley.",
              "Simmer for an hour."},
             "", {"Soups", "Winter"});

const QByteArray kScones = lines(
    {
        "---------- Recipe via Meal-Master (tm) v8.02",
        "",
        "      Title: Plain Scones",
        " Categories: Breads",
        "      Yield: 12 scones",
        "",
        twoColumns("      2 c  Flour", "    1/2 ts Salt"),
        twoColumns("      1 tb Baking powder", "    3/4 c  Milk"),
        twoColumns("      4 tb Butter", "           -or more"),
        "           -cold",
        "",
        "-----------------------------DIRECTIONS-----------------------------",
        "  1. Heat the oven.",
        "  2. Rub the butter into",
        "  the flour.",
        "",
        "-----",
    },
    "\n");

// The left column is read to its end before the right one, so Salt follows Butter. A continuation
// belongs to its own column: "-cold" goes to Butter and "-or more" to Milk. A numbered line starts
// a new step even without a blank line, while "the flour." joins the step above. A yield that is
// not a bare number reads "Makes".
const QStringList kSconesExpected = expected(
    "", "Plain Scones",
    {"2 c Flour", "1 tb Baking powder", "4 tb Butter cold", "1/2 ts Salt", "3/4 c Milk or more"},
    {"Makes 12 scones", "DIRECTIONS", "1. Heat the oven.", "2. Rub the butter into the flour."}, "",
    {"Breads"});

// The arguments go in as raw bytes, so each recipe can carry its own encoding while the lines
// around them stay plain ASCII.
QByteArray mmRecipe(const QByteArray& title, const QByteArray& ingredient,
                    const QByteArray& direction)
{
    return lines({"MMMMM----- Recipe via Meal-Master (tm) v8.05", "      Title: " + title,
                  " Categories: Desserts", "", "      1    " + ingredient, "", "  " + direction,
                  "MMMMM"});
}

// The leading "1 " is the amount that mmRecipe writes in front of the ingredient, with the unit
// column left blank.
QStringList simple(const QString& title, const QString& ingredient, const QString& direction)
{
    return expected("", title, {"1 " + ingredient}, {direction}, "", {"Desserts"});
}

} // namespace

class TestMealMaster : public QObject
{
    Q_OBJECT
private slots:
    void everyShapeGivesItsFields_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QList<QStringList>>("recipes");

        QTest::newRow("MMMMM header, one column, continuation, section")
            << kSoup << QList<QStringList>{kSoupExpected};
        QTest::newRow("dashes header, two columns, numbered steps, LF breaks")
            << kScones << QList<QStringList>{kSconesExpected};
        // The soup ends its lines with CRLF and the scones with LF, so this row also checks that
        // the break may change within one file.
        QTest::newRow("several recipes, text between them ignored")
            << "From a mailing list\r\n\r\n" + kSoup + "-- \r\nsignature\r\n" + kScones
            << QList<QStringList>{kSoupExpected, kSconesExpected};
        // The last "MMMMM" has to be searched for, since the header and the garnish heading begin
        // with the same letters. Only the end line is cut off, and the recipe must still be
        // delivered in full.
        QTest::newRow("a file cut off before its end line")
            << kSoup.left(kSoup.lastIndexOf("MMMMM")) << QList<QStringList>{kSoupExpected};
        QTest::newRow("old Mac line breaks")
            << QByteArray(kSoup).replace("\r\n", "\r") << QList<QStringList>{kSoupExpected};

        // Each recipe in the encoding its writer used, in one file.
        QTest::newRow("DOS, Windows and UTF-8 recipes side by side")
            << mmRecipe("Cr\x8Ame br\x96l\x82"
                        "e",
                        "Vanilla pod",
                        "Bake at 300\xF8"
                        "F.") +
                   mmRecipe("Caf\xE9 cake", "Sugar",
                            "Bake at 350\xB0"
                            "F, don\x92t open the door.") +
                   mmRecipe(u8bytes(u8"Smørrebrød"), u8bytes(u8"Rugbrød"),
                            u8bytes(u8"Spread the butter – thinly."))
            << QList<QStringList>{
                   simple(u8text(u8"Crème brûlée"), "Vanilla pod", u8text(u8"Bake at 300°F.")),
                   simple(u8text(u8"Café cake"), "Sugar",
                          u8text(u8"Bake at 350°F, don’t open the door.")),
                   simple(u8text(u8"Smørrebrød"), u8text(u8"Rugbrød"),
                          u8text(u8"Spread the butter – thinly."))};

        // Form feeds between recipes, a bell and a NUL inside a line, a tab, a DOS end of file.
        QTest::newRow("stray control bytes")
            << "\x0C" + mmRecipe("Fudge\x07", QByteArray("Cho\0colate", 10), "Stir\tgently.") +
                   "\x0C\x1A"
            << QList<QStringList>{simple("Fudge", "Chocolate", "Stir gently.")};
    }

    void everyShapeGivesItsFields()
    {
        QFETCH(QByteArray, file);
        QFETCH(QList<QStringList>, recipes);
        const Read r = readAll(file);
        QCOMPARE(r.failure, QString());
        QCOMPARE(r.skipped, QStringList());
        QCOMPARE(r.recipes, recipes);
    }

    // A broken recipe is skipped with the reason, and the recipes after it are still read.
    void brokenRecipesAreNamedAndTheRestRead_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("skipped");

        QTest::newRow("no title") << lines({"MMMMM----- Recipe via Meal-Master (tm) v8.06",
                                            " Categories: Soups", "", "      1 c  Water", "MMMMM"})
                                  << QStringList{"The recipe at line 1 has no title."};
        QTest::newRow("a line past the bound")
            << lines({"", "---------- Recipe via Meal-Master (tm) v8.02", "      Title: Long",
                      "  " + QByteArray(300, 'x'), "-----"})
            << QStringList{"The recipe at line 2 has a line longer than 200 bytes."};
        // 200 lines of 42 bytes make 8400, past the bound of 4000, while no single line comes near
        // 200. That way the recipe bound is what trips, not the line bound.
        QTest::newRow("a recipe past the bound")
            << "MMMMM----- Recipe via Meal-Master (tm) v8.06\r\n      Title: Big\r\n" +
                   QByteArray(40, 'a').append("\r\n").repeated(200) + "MMMMM\r\n"
            << QStringList{"The recipe at line 1 is longer than 4000 bytes."};
    }

    void brokenRecipesAreNamedAndTheRestRead()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, skipped);
        // Small bounds let short inputs trip them, but they must leave room for kSoup, which is
        // read under the same limits.
        ReadLimits limits;
        limits.lineBytes = 200;
        limits.recipeBytes = 4000;
        // The good recipe comes directly after the broken one, so it is found only if the reader
        // picks up again at the next header.
        const Read r = readAll(file + kSoup, limits);
        QCOMPARE(r.failure, QString());
        QCOMPARE(r.skipped, skipped);
        QCOMPARE(r.recipes, QList<QStringList>{kSoupExpected});
    }

    void aFileWithoutRecipesSaysSo_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("empty") << QByteArray();
        // Title and ingredient lines are not enough without a header line.
        QTest::newRow("plain text") << QByteArray("Title: Soup\r\n      1 c  Water\r\n");
        // The length is given because the bytes contain NULs, which would otherwise end the array
        // early. The literal is split after \x7f because the E that follows would be read as
        // another hex digit.
        QTest::newRow("binary") << QByteArray("\x7f"
                                              "ELF\x02\x01\x01\0\0\0",
                                              10)
                                       .repeated(50);
    }

    void aFileWithoutRecipesSaysSo()
    {
        QFETCH(QByteArray, file);
        const Read r = readAll(file);
        QCOMPARE(r.failure, QStringLiteral("The file holds no MealMaster recipe."));
        QCOMPARE(r.recipes, QList<QStringList>());
    }

    void theSinkStopsTheReading()
    {
        const Read r = readAll(kSoup + kScones + kSoup, {}, 1);
        // The stop is reported in its own flag, and neither of the two recipes that follow reaches
        // the sink.
        QVERIFY(r.stopped);
        QCOMPARE(r.recipes, QList<QStringList>{kSoupExpected});
    }

    void aHeaderIsFoundAnywhereInTheStartOfAFile()
    {
        // The header line is 44 characters long, so 60 bytes contain it whole, here on the third
        // line behind other text.
        QVERIFY(interchange::isMealMaster("Some words\n\n" + kScones.left(60)));
        QVERIFY(interchange::isMealMaster(kSoup.left(50)));
        // The letters and the dashes both occur here, but no line names Meal-Master, so they do
        // not make a header.
        QVERIFY(!interchange::isMealMaster("MMMMM\r\n----- a list -----\r\n"));
    }
};

// The guiless main creates a QCoreApplication, so the test needs no display. The moc file has to
// be included after the class because the class is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestMealMaster)
#include "test_mealmaster.moc"
