// schema.org recipes in JSON-LD, in each shape the vocabulary allows: one object, a list, an
// "@graph", a recipe inside another object; instructions as one string, a list of strings,
// HowToSteps and HowToSections; and JSON that is broken, holds no recipe, or nests too deep.

#include "Imported.h"

#include "interchange/HtmlReader.h"
#include "interchange/JsonLdReader.h"

using interchange::ImportedRecipe;

namespace {

// Feeds JSON-LD text to readJsonLd and compares what comes out as plain strings. readAll gathers
// the recipes, the reasons for skipped ones and the failure in this struct, so that QCOMPARE can
// print a difference. The sample texts are paired with lists built by expected, which have the
// same layout as those shown makes from a recipe. Table-driven tests run the pairs, alone or
// nested in one another, and one test sends the reference sample through readHtml to check that
// both ways in agree.
struct Read
{
    QList<QStringList> recipes;
    QStringList skipped;
    QString failure;
};

Read readAll(const QByteArray& json, const QString& address = {})
{
    Read out;
    const auto s = interchange::readJsonLd(
        json,
        [&](ImportedRecipe&& r) {
            // The recipe is turned into strings inside the sink, and returning true asks the
            // reader to go on to the next one.
            out.recipes << shown(r);
            return true;
        },
        {}, address);
    for (const auto& p : s.skipped)
        out.skipped << p.text;
    // No failure becomes an empty string, so a test can check for success and for a certain
    // message with the same comparison.
    out.failure = s.failure ? s.failure->text : QString();
    return out;
}

const QByteArray kPancakes =
    "{\n"
    "  \"@context\": \"https://schema.org\",\n"
    "  \"@type\": \"Recipe\",\n"
    "  \"name\": \"Buttermilk  Pancakes\",\n"
    "  \"author\": {\"@type\": \"Person\", \"name\": \"Ada Baker\"},\n"
    "  \"datePublished\": \"2021-03-05T08:00:00+01:00\",\n"
    "  \"description\": \"Light and quick.\",\n"
    "  \"image\": [\"https://example.org/pancakes.jpg\"],\n"
    "  \"recipeYield\": \"4\",\n"
    "  \"prepTime\": \"PT15M\",\n"
    "  \"cookTime\": \"PT1H10M\",\n"
    "  \"recipeCategory\": [\"Breakfast\", \"Sweet\"],\n"
    "  \"recipeIngredient\": [\"2 cups flour\", \"1 1/2 cups buttermilk\", \"2 eggs\"],\n"
    "  \"recipeInstructions\": \"Whisk everything.\\nBake on a hot griddle.\\n\",\n"
    "  \"aggregateRating\": {\"@type\": \"AggregateRating\", \"ratingValue\": \"4.5\", "
    "\"ratingCount\": \"12\"},\n"
    "  \"nutrition\": {\"@type\": \"NutritionInformation\", \"calories\": \"250 kcal\"}\n"
    "}";

// The date loses its time and zone, and the double space in the name shrinks to one. A bare yield
// of "4" reads as servings, PT1H10M becomes "1 h 10 min", and the line break in the instructions
// makes two lines. The yield, the times and the description go ahead of the steps. The rating
// names no best value, so it counts out of 5. The last list names what was in the JSON but has no
// field to go to.
const QStringList kPancakesExpected = expected(
    "2021-03-05", "Buttermilk Pancakes", {"2 cups flour", "1 1/2 cups buttermilk", "2 eggs"},
    {"Serves 4", "Prep 15 min", "Cook 1 h 10 min", "Light and quick.", "Whisk everything.",
     "Bake on a hot griddle."},
    "Ada Baker", {"Breakfast", "Sweet"},
    {"a picture", "the rating (4.5 of 5)", "the nutrition facts"});

const QByteArray kGraph =
    "{\n"
    "  \"@context\": \"https://schema.org\",\n"
    "  \"@graph\": [\n"
    "    {\"@type\": \"WebSite\", \"name\": \"A site\"},\n"
    "    {\"@type\": [\"Recipe\", \"NewsArticle\"], \"name\": \"Lentil Soup\",\n"
    "     \"author\": [{\"@type\": \"Person\", \"name\": \"Bo\"}, {\"@type\": \"Person\", "
    "\"name\": \"Cy\"}],\n"
    "     \"recipeYield\": [\"6\", \"6 bowls\"],\n"
    "     \"recipeIngredient\": \"1 cup lentils\",\n"
    "     \"recipeInstructions\": [\n"
    "       {\"@type\": \"HowToStep\", \"text\": \"Rinse the lentils.\"},\n"
    "       {\"@type\": \"HowToStep\", \"name\": \"Simmer\", \"text\": \"Simmer 30 minutes.\"}\n"
    "     ]}\n"
    "  ]\n"
    "}";

// The WebSite object gives no recipe, and one "Recipe" among several types is enough. The first
// yield, "6", wins over "6 bowls"; a lone ingredient string counts as a list of one; and a step
// that has both a name and a text shows its text, so "Simmer" does not appear by itself.
const QStringList kGraphExpected =
    expected("", "Lentil Soup", {"1 cup lentils"},
             {"Serves 6", "Rinse the lentils.", "Simmer 30 minutes."}, "Bo, Cy");

const QByteArray kSections =
    "{\n"
    "  \"@type\": \"http://schema.org/Recipe\", \"name\": \"Pie\",\n"
    "  \"publisher\": {\"@type\": \"Organization\", \"name\": \"Pie Weekly\"},\n"
    "  \"recipeYield\": \"one 9-inch pie\",\n"
    "  \"recipeInstructions\": [\n"
    "    {\"@type\": \"HowToSection\", \"name\": \"Crust\",\n"
    "     \"itemListElement\": [{\"@type\": \"HowToStep\", \"text\": \"Rub in the butter.\"},\n"
    "                         {\"@type\": \"HowToStep\", \"text\": \"Chill.\"}]},\n"
    "    {\"@type\": \"HowToSection\", \"name\": \"Filling\",\n"
    "     \"itemListElement\": [{\"@type\": \"HowToStep\", \"text\": \"Slice the apples.\"}]},\n"
    "    \"Bake 45 minutes.\"\n"
    "  ]\n"
    "}";

// The type is recognised as a full http address as well. A yield that is not a bare number reads
// "Makes", the section names become lines ahead of their steps, and the publisher serves as the
// source because there is no author.
const QStringList kSectionsExpected =
    expected("", "Pie", {},
             {"Makes one 9-inch pie", "Crust", "Rub in the butter.", "Chill.", "Filling",
              "Slice the apples.", "Bake 45 minutes."},
             "Pie Weekly");

// Texts as a page's tools write them, with HTML's character references: named, numeric, an old
// name without its ";", one written twice over; and an ampersand, a name and markup that are no
// reference.
const QByteArray kReferences =
    "{\"@type\": \"Recipe\", \"name\": \"Mac &amp; Cheese\",\n"
    " \"author\": {\"@type\": \"Person\", \"name\": \"Ren&eacute;e O&#39;Brien\"},\n"
    " \"url\": \"https://example.org/?a=1&amp;b=2\",\n"
    " \"recipeCategory\": \"Sides &amp; sauces\",\n"
    " \"description\": \"Grandma&#x27;s &quot;best&quot;&#8230;\",\n"
    " \"recipeIngredient\": [\"1 &frac12; cups macaroni\", \"salt &amp pepper\",\n"
    "   \"cheddar & milk\", \"&foo; stays\", \"&amp;amp; once\", \"&lt;b&gt; as text\"],\n"
    " \"recipeInstructions\": [{\"@type\": \"HowToStep\", \"text\": \"Boil.&#10;Drain "
    "<i>well</i>.\"}]}";

// References are resolved exactly once: "&amp;amp;" ends as "&amp;", not "&". "&foo;" is no known
// name and stays as written, while "&amp" counts even without its semicolon. "&#10;" becomes a
// real line break and splits the step in two. Tags stay in the text, whether written out or as
// references.
const QStringList kReferencesShown =
    expected("", "Mac & Cheese",
             {u8text(u8"1 ½ cups macaroni"), "salt & pepper", "cheddar & milk", "&foo; stays",
              "&amp; once", "<b> as text"},
             {u8text(u8"Grandma's \"best\"…"), "Boil.", "Drain <i>well</i>."},
             u8text(u8"Renée O'Brien, https://example.org/?a=1&b=2"), {"Sides & sauces"});

} // namespace

class TestJsonLd : public QObject
{
    Q_OBJECT
private slots:
    void everyShapeGivesItsFields_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QList<QStringList>>("recipes");

        QTest::newRow("one object")
            << kPancakes << QString() << QList<QStringList>{kPancakesExpected};
        QTest::newRow("@graph, HowToSteps, list of authors")
            << kGraph << QString() << QList<QStringList>{kGraphExpected};
        QTest::newRow("HowToSections and a string step")
            << kSections << QString() << QList<QStringList>{kSectionsExpected};
        // The two samples are elements of one array, so their recipes must come out in array
        // order, and the three bytes in front must not upset the parser.
        QTest::newRow("a list of recipes, behind a byte-order mark")
            << "\xEF\xBB\xBF[" + kGraph + "," + kSections + "]" << QString()
            << QList<QStringList>{kGraphExpected, kSectionsExpected};
        QStringList fromPage = kGraphExpected;
        // Entry 4 of the list is the source. The sample has no address of its own, so the page's
        // is added after the authors.
        fromPage[4] = "from=Bo, Cy, https://example.org/soup";
        QTest::newRow("inside a page's object, with the page's address")
            << "{\"@type\": \"WebPage\", \"mainEntity\": " + kGraph + "}"
            << "https://example.org/soup" << QList<QStringList>{fromPage};
        // The parser resolves the escapes before the text is tidied: the tab becomes a space, the
        // bell and the NUL vanish without leaving one, and the surrogate pair joins into a single
        // character.
        QTest::newRow("characters a field cannot hold")
            << QByteArray("{\"@type\": \"Recipe\", \"name\": \"Tab\\tand\\u0007bell \\u00e9\","
                          " \"recipeIngredient\": [\"a\\u0000b\", \"\\ud83c\\udf70 cake\"]}")
            << QString()
            << QList<QStringList>{
                   expected("", u8text(u8"Tab andbell é"), {"ab", u8text(u8"🍰 cake")}, {}, "")};
        QTest::newRow("HTML's character references, as a browser shows them")
            << kReferences << QString() << QList<QStringList>{kReferencesShown};
    }

    void everyShapeGivesItsFields()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, address);
        QFETCH(QList<QStringList>, recipes);
        // The failure and the skipped list are compared before the recipes, since a failed
        // QCOMPARE ends the test and those messages tell more than a missing recipe.
        const Read r = readAll(json, address);
        QCOMPARE(r.failure, QString());
        QCOMPARE(r.skipped, QStringList());
        QCOMPARE(r.recipes, recipes);
    }

    // A page's JSON-LD is read as a file's: its references show as the page shows them.
    void referencesInAPage()
    {
        // HTML does not resolve references inside a script element, unlike in the title, so those
        // in the JSON arrive untouched and are still to be resolved after parsing.
        const QByteArray page = "<!DOCTYPE html>\n<html><head><title>Mac &amp; Cheese</title>\n"
                                "<script type=\"application/ld+json\">" +
                                kReferences + "</script></head><body></body></html>\n";
        QList<QStringList> recipes;
        const auto s = interchange::readHtml(
            page,
            [&](ImportedRecipe&& r) {
                recipes << shown(r);
                return true;
            },
            {}, QStringLiteral("https://example.org/mac"));
        QVERIFY(!s.failure);
        QStringList fromPage = kReferencesShown;
        // The page's address takes the place of the url written in the recipe; the two are not
        // listed together.
        fromPage[4] = u8text(u8"from=Renée O'Brien, https://example.org/mac");
        QCOMPARE(recipes, QList<QStringList>{fromPage});
    }

    void brokenJsonIsNamed_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("failure");
        // The text is 33 bytes long and ends right after the closing quote of "Pie", with the
        // object still open. The message carries the parser's own position and words.
        QTest::newRow("cut short")
            << QByteArray("{\"@type\": \"Recipe\", \"name\": \"Pie\"")
            << "The JSON is not well-formed at byte 33: unterminated string.";
        QTest::newRow("no recipe") << QByteArray("{\"@type\": \"Person\", \"name\": \"Ada\"}")
                                   << "The JSON holds no schema.org Recipe.";
        // This JSON is well-formed, so the parser accepts it; 70 objects around the recipe put it
        // past the reader's own bound of 64.
        QTest::newRow("recipe deeper than the bound")
            << QByteArray("{\"a\":").repeated(70) + "{\"@type\": \"Recipe\", \"name\": \"Deep\"}" +
                   QByteArray("}").repeated(70)
            << "The JSON is nested deeper than 64 levels; no recipe was found above that.";
        // Here the parser itself gives up, at the first bracket past its limit of 1024, so the
        // reader's bound of 64 never comes into play.
        QTest::newRow("nested 100,000 deep")
            << QByteArray("[").repeated(100000) + QByteArray("]").repeated(100000)
            << "The JSON is not well-formed at byte 1025: too deeply nested document.";
    }

    void brokenJsonIsNamed()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, failure);
        const Read r = readAll(json);
        QCOMPARE(r.failure, failure);
        QCOMPARE(r.recipes, QList<QStringList>());
    }

    void aRecipeWithoutANameIsSkipped()
    {
        const Read r =
            readAll("[" + kGraph + ", {\"@type\": \"Recipe\", \"recipeIngredient\": \"x\"}]");
        QCOMPARE(r.recipes, QList<QStringList>{kGraphExpected});
        // Recipes are numbered from 1 in the order they appear, counting those that were read. The
        // WebSite object in the first element is not counted, or this would be number 3.
        QCOMPARE(r.skipped, QStringList({"Recipe 2 has no name."}));
    }
};

QTEST_GUILESS_MAIN(TestJsonLd)
#include "test_jsonld.moc"
