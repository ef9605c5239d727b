// MasterCook's text export (.mxp), written from the layout MasterCook prints: several recipes
// in one file, the header lines, the ingredient table, directions, the labelled values after
// them and the notes; a recipe without a title, and a file that holds none.

#include "Imported.h"

#include "interchange/MasterCookReader.h"

using interchange::ImportedRecipe;

namespace {

// Joins lines into MasterCook files, with CRLF after each one, and checks what readMasterCook
// makes of them. The samples are built once at start-up, and readAll reads them through a QBuffer
// and flattens the outcome into strings. The tests then compare these with lists built by
// expected, for files that hold two recipes, an untitled one or none.
QByteArray lines(const QList<QByteArray>& l)
{
    QByteArray out;
    for (const QByteArray& x : l)
        out += x + "\r\n";
    return out;
}

// A row of the ingredient table: amount, measure and ingredient in their columns.
QByteArray row(const QByteArray& amount, const QByteArray& measure, const QByteArray& ingredient)
{
    // The widths match the dashes under the table's heading, so the ingredient starts at column
    // 24. Padding does not cut, so a longer amount or measure would push the columns after it out
    // of place; "   1 1/2" just fits in 8.
    return amount.leftJustified(8, ' ') + "  " + measure.leftJustified(12, ' ') + "  " + ingredient;
}

const QByteArray kPancakes = lines({
    "                     *  Exported from  MasterCook  *",
    "",
    "                               Pancakes",
    "",
    "Recipe By     : Ada Baker",
    "Serving Size  : 4     Preparation Time :0:20",
    "Categories    : Breakfast                        Sweet",
    "                Quick",
    "",
    "  Amount  Measure       Ingredient -- Preparation Method",
    "--------  ------------  --------------------------------",
    row("   2", "cups", "flour"),
    row("   1 1/2", "cups", "buttermilk"),
    row("   2", "", "eggs -- beaten"),
    "",
    "Whisk everything together",
    "until smooth.",
    "",
    "Bake on a hot griddle.",
    "",
    "Source:",
    "  \"The Griddle Book\"",
    "Yield:",
    "  \"12 pancakes\"",
    "T(Cook):",
    "  \"0:15\"",
    "",
    "                   - - - - - - - - - - - - - - - - - - - ",
    "",
    "Per Serving (excluding unknown items): 250 Calories; 8g Fat",
    "",
    "NOTES : Serve warm.",
    "Nutr. Assoc. : 0 0 0",
});

// Wide gaps part the categories, and the indented line carries them on. Lines of a paragraph are
// joined with a space and a blank line starts a new one. The notes move ahead of the directions,
// and the quoted source follows the author. The "Nutr. Assoc." line leaves no trace.
const QStringList kPancakesExpected = expected(
    "", "Pancakes", {"2 cups flour", "1 1/2 cups buttermilk", "2 eggs -- beaten"},
    {"Serves 4", "Prep 20 min", "Makes 12 pancakes", "Cook 15 min", "Notes: Serve warm.",
     "Whisk everything together until smooth.", "Bake on a hot griddle."},
    "Ada Baker, The Griddle Book", {"Breakfast", "Sweet", "Quick"}, {"the nutrition facts"});

const QByteArray kTea = lines({
    "*  Exported from  MasterCook Mac  *",
    "",
    "Caf\xE9 au lait",
    "",
    "Recipe By     : ",
    "Serving Size  : 0     Preparation Time :0:00",
    "Categories    : ",
    "",
    "  Amount  Measure       Ingredient -- Preparation Method",
    "--------  ------------  --------------------------------",
    row("   1", "cup", "milk"),
    "",
    "Heat the milk.",
});

// A size of 0, a time of 0:00 and empty labels count as not given, so they add no line, source or
// category. The single byte E9 is read as "é".
const QStringList kTeaExpected =
    expected("", u8text(u8"Café au lait"), {"1 cup milk"}, {"Heat the milk."}, "");

struct Read
{
    QList<QStringList> recipes;
    QStringList skipped;
    QString failure;
};

Read readAll(const QByteArray& bytes)
{
    QBuffer buffer;
    // The data is set before opening, because QBuffer ignores setData while it is open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    Read out;
    const auto s = interchange::readMasterCook(buffer, [&](ImportedRecipe&& r) {
        out.recipes << shown(r);
        return true;
    });
    for (const auto& p : s.skipped)
        out.skipped << p.text;
    out.failure = s.failure ? s.failure->text : QString();
    return out;
}

} // namespace

class TestMasterCook : public QObject
{
    Q_OBJECT
private slots:
    void recipesAndTheirFields()
    {
        // The format has no end line, so the second header is what ends the first recipe.
        const Read r = readAll(kPancakes + "\r\n" + kTea);
        QCOMPARE(r.failure, QString());
        QCOMPARE(r.skipped, QStringList());
        QCOMPARE(r.recipes, QList<QStringList>({kPancakesExpected, kTeaExpected}));
    }

    void aRecipeWithoutTitleIsSkippedAndTheRestRead()
    {
        const Read r = readAll(lines({"*  Exported from  MasterCook  *", "", ""}) + kTea);
        // The line given is that of the recipe's header, counted from 1.
        QCOMPARE(r.skipped, QStringList({"The recipe at line 1 has no title."}));
        QCOMPARE(r.recipes, QList<QStringList>({kTeaExpected}));
    }

    void aFileWithoutRecipesSaysSo()
    {
        const Read r = readAll("Pancakes\r\n\r\n2 cups flour\r\n");
        QCOMPARE(r.failure, QStringLiteral("The file holds no MasterCook recipe."));
        QVERIFY(!interchange::isMasterCook("Pancakes\r\n"));
        // 40 bytes hold the whole 35-character header line and little more, so the header alone is
        // enough to recognise the format.
        QVERIFY(interchange::isMasterCook(kTea.left(40)));
    }
};

QTEST_GUILESS_MAIN(TestMasterCook)
#include "test_mastercook.moc"
