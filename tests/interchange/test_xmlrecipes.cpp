// The XML files of Gourmet (.grmt) and KRecipes (.kreml), written from their element layouts:
// several recipes, ingredient groups, times and yields, what a recipe file cannot hold; broken
// XML, too deep a nesting, an entity that would expand without end, and files without recipes.

#include "Imported.h"

#include "interchange/XmlRecipeReader.h"

using interchange::ImportedRecipe;
using interchange::XmlFormat;

namespace {

// Reads Gourmet and KRecipes XML held in memory and compares the result with lists written out by
// hand. readAll runs readXmlRecipes over the bytes and gathers a flattened list for each recipe
// through shown(), the texts of what was skipped and the text of a failure. The expected constants
// come from expected() in the same flattened shape, so a whole file is compared at once. One test
// takes a good file of each format; the other takes damaged or empty Gourmet files and checks the
// failure text together with the number of recipes delivered before it.
struct Read
{
    QList<QStringList> recipes;
    QStringList skipped;
    // Stays empty when the reader reports no failure, so comparing it with QString() asserts
    // success.
    QString failure;
};

Read readAll(const QByteArray& bytes, XmlFormat format)
{
    QBuffer buffer;
    // The data must be set before the buffer is opened: QBuffer ignores setData while it is open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    Read out;
    // Each recipe is stored as it is delivered, so those read before a failure stay in the result.
    const auto s = interchange::readXmlRecipes(buffer, format, [&](ImportedRecipe&& r) {
        out.recipes << shown(r);
        return true;
    });
    for (const auto& p : s.skipped)
        out.skipped << p.text;
    out.failure = s.failure ? s.failure->text : QString();
    return out;
}

const QByteArray kGourmet =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE gourmetDoc>\n"
    "<gourmetDoc>\n"
    "  <recipe id=\"1\">\n"
    "    <title>Apple Crumble</title>\n"
    "    <category>Desserts</category>\n"
    "    <cuisine>British</cuisine>\n"
    "    <source>Aunt May</source>\n"
    "    <link>https://example.org/crumble</link>\n"
    "    <yields>6 servings</yields>\n"
    "    <preptime>20 min</preptime>\n"
    "    <cooktime>40 min</cooktime>\n"
    "    <rating>4/5 stars</rating>\n"
    "    <image format=\"jpeg\"><![CDATA[/9j/4AAQSkZJRg==]]></image>\n"
    "    <ingredient-list>\n"
    "      "
    "<ingredient><amount>4</amount><unit></unit><item>apples</item><key>apple</key></ingredient>\n"
    "      <inggroup><groupname>Topping</groupname>\n"
    "        <ingredient><amount>1</amount><unit>cup</unit><item>flour</item></ingredient>\n"
    "        <ingredient "
    "optional=\"yes\"><amount>2</amount><unit>tbsp</unit><item>oats</item></ingredient>\n"
    "      </inggroup>\n"
    "    </ingredient-list>\n"
    "    <instructions>Slice the apples.\n"
    "Rub the butter into the flour &amp; sugar.</instructions>\n"
    "    <modifications>Good with custard.</modifications>\n"
    "  </recipe>\n"
    "  <recipe id=\"2\">\n"
    "    <title>Crème anglaise</title>\n"
    "    <servings>4</servings>\n"
    "    "
    "<ingredient-list><ingredient><amount>2</amount><unit>cups</unit><item>milk</item></"
    "ingredient></ingredient-list>\n"
    "    <instructions>Heat gently.</instructions>\n"
    "  </recipe>\n"
    "</gourmetDoc>\n"
    "";

// "6 servings" in yields becomes "Makes 6 servings", while a bare 4 in servings becomes "Serves
// 4". An empty unit leaves no second blank ("4 apples"), a group's name becomes a line of its own,
// and source and link are joined by a comma. The last list names what found no place in the
// recipe's fields.
const QList<QStringList> kGourmetExpected = {
    expected("", "Apple Crumble", {"4 apples", "Topping", "1 cup flour", "2 tbsp oats (optional)"},
             {"Makes 6 servings", "Prep 20 min", "Cook 40 min", "Slice the apples.",
              "Rub the butter into the flour & sugar.", "Notes:", "Good with custard."},
             "Aunt May, https://example.org/crumble", {"Desserts"},
             {"a picture", "the rating (4/5 stars)", "the cuisine (British)"}),
    expected("", u8text(u8"Crème anglaise"), {"2 cups milk"}, {"Serves 4", "Heat gently."}, ""),
};

// Here the name comes before the amount, and an amount may be a min and max pair, so the reader
// has to reorder the parts to write a line.
const QByteArray kKRecipes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<krecipes version=\"2.0\" lang=\"en\" xmlns=\"http://www.krecipes.org/krecipes\">\n"
    "<krecipes-recipe id=\"1\">\n"
    " <krecipes-description>\n"
    "  <title>Goulash</title>\n"
    "  <author>Ilona</author>\n"
    "  <author>Peter</author>\n"
    "  <pictures><pic format=\"JPEG\" id=\"1\"><![CDATA[/9j/4AAQ]]></pic></pictures>\n"
    "  <category><cat>Soups</cat><cat>Hungarian</cat></category>\n"
    "  <yield><amount>4</amount><type>servings</type></yield>\n"
    "  <preparation-time>01:30</preparation-time>\n"
    " </krecipes-description>\n"
    " <krecipes-ingredients>\n"
    "  "
    "<ingredient><name>beef</name><amount>500</amount><unit>g</unit><prep>cubed</prep></"
    "ingredient>\n"
    "  <ingredient-group name=\"Spices\">\n"
    "   "
    "<ingredient><name>paprika</name><amount><min>1</min><max>2</max></amount><unit>tbsp</unit></"
    "ingredient>\n"
    "  </ingredient-group>\n"
    " </krecipes-ingredients>\n"
    " <krecipes-instructions>Brown the beef.\n"
    "\n"
    "Simmer with the paprika.</krecipes-instructions>\n"
    " <krecipes-ratings><rating><rater>Ilona</rater><comment>Great</comment></rating></"
    "krecipes-ratings>\n"
    "</krecipes-recipe>\n"
    "</krecipes>\n"
    "";

// The min 1 and max 2 come out as "1-2", the preparation follows a comma, the two authors are
// joined, and the blank line between the instructions is dropped.
const QStringList kKRecipesExpected =
    expected("", "Goulash", {"500 g beef, cubed", "Spices", "1-2 tbsp paprika"},
             {"Serves 4", "Prep 01:30", "Brown the beef.", "Simmer with the paprika."},
             "Ilona, Peter", {"Soups", "Hungarian"}, {"a picture", "the ratings"});

} // namespace

class TestXmlRecipes : public QObject
{
    Q_OBJECT
private slots:
    void eachFormatGivesItsFields()
    {
        QCOMPARE(interchange::xmlFormatOf(kGourmet), XmlFormat::Gourmet);
        // 200 bytes hold the whole root start tag but end inside the recipe's description, so the
        // format must be recognised from an incomplete document.
        QCOMPARE(interchange::xmlFormatOf(kKRecipes.left(200)), XmlFormat::KRecipes);
        const Read g = readAll(kGourmet, XmlFormat::Gourmet);
        // Compared before the recipes, so that a refused file shows the reader's own message
        // first.
        QCOMPARE(g.failure, QString());
        QCOMPARE(g.recipes, kGourmetExpected);
        const Read k = readAll(kKRecipes, XmlFormat::KRecipes);
        QCOMPARE(k.failure, QString());
        QCOMPARE(k.recipes, QList<QStringList>{kKRecipesExpected});
    }

    void brokenFilesAreNamed_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("recipes");
        // The 30 bytes reach into the second title, past "Cr" and the first of the two bytes of
        // "è". The first recipe is complete and still counts.
        QTest::newRow("cut short after one recipe")
            << kGourmet.left(kGourmet.indexOf("<recipe id=\"2\">") + 30)
            << "The XML is not well-formed at line 27: Premature end of document. The 1 recipes "
               "before it were read."
            << 1;
        // Every element is closed, so only the depth of 100 can be the reason for refusal.
        QTest::newRow("nested too deep")
            << "<gourmetDoc>" + QByteArray("<a>").repeated(100) + QByteArray("</a>").repeated(100) +
                   "</gourmetDoc>"
            << "The file nests its elements deeper than 64 levels." << 0;
        // Each entity repeats the one before ten times: a is 10 characters, b 100, c 1,000 and d
        // 10,000, so the title would grow to 100,000. The empty text in this row means that some
        // failure is required, whatever its words.
        QTest::newRow("an entity that expands without end")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE gourmetDoc [<!ENTITY a \"aaaaaaaaaa\">"
                          "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c "
                          "\"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d "
                          "\"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]><gourmetDoc><recipe><title>&d;&d;"
                          "&d;&d;&d;&d;&d;&d;&d;&d;</title></recipe></gourmetDoc>")
            << QString() << 0;
        QTest::newRow("no recipe")
            << QByteArray("<gourmetDoc></gourmetDoc>") << "The file holds no Gourmet recipe." << 0;
    }

    void brokenFilesAreNamed()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, failure);
        QFETCH(int, recipes);
        const Read r = readAll(xml, XmlFormat::Gourmet);
        if (!failure.isEmpty())
            QCOMPARE(r.failure, failure);
        else
            QVERIFY2(!r.failure.isEmpty(), "an expansion past the bound is refused");
        // Checked after a failure too: the recipe that was damaged must not be delivered half
        // read.
        QCOMPARE(r.recipes.size(), recipes);
    }
};

QTEST_GUILESS_MAIN(TestXmlRecipes)
#include "test_xmlrecipes.moc"
