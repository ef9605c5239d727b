// Round trips: what export writes, import reads back, field for field, for every format that
// has both a writer and a reader. JSON-LD and the web page (through the JSON-LD it carries) give
// back all five fields. MealMaster has no place for the date or where a recipe came from: they
// go out as the directions' closing paragraphs "Source: ..." and "Date: ...", and come back
// there. Plain text and PDF have no reader.

#include "ExportTests.h"

#include "interchange/HtmlReader.h"
#include "interchange/HtmlWriter.h"
#include "interchange/JsonLdReader.h"
#include "interchange/JsonLdWriter.h"
#include "interchange/MealMasterReader.h"
#include "interchange/MealMasterWriter.h"

#include <QBuffer>
#include <QtTest>

using namespace exporttests;
using interchange::ExportRecipe;

Q_DECLARE_METATYPE(interchange::ExportRecipe)

namespace {

QList<interchange::ImportedRecipe> readBack(const QByteArray& bytes, QStringList* problems)
{
    QByteArray copy = bytes;
    QBuffer in(&copy);
    in.open(QIODevice::ReadOnly);
    QList<interchange::ImportedRecipe> out;
    const interchange::ReadSummary summary =
        interchange::readMealMaster(in, [&](interchange::ImportedRecipe&& r) {
            out << std::move(r);
            return true;
        });
    for (const interchange::ReadProblem& p : summary.skipped)
        *problems << p.text;
    if (summary.failure)
        *problems << summary.failure->text;
    return out;
}

// The directions as MealMaster gives them back: with where the recipe came from and its date
// as closing paragraphs.
QString directionsBack(const recipe::RecipeFields& f)
{
    QStringList parts;
    if (!f.directions.isEmpty())
        parts << f.directions;
    if (!f.from.isEmpty())
        parts << QStringLiteral("Source: ") + f.from;
    if (!f.date.isEmpty())
        parts << QStringLiteral("Date: ") + f.date;
    return parts.join(QStringLiteral("\r\n"));
}

} // namespace

class TestRoundTrip : public QObject
{
    Q_OBJECT
private slots:
    void mealMaster_data()
    {
        QTest::addColumn<ExportRecipe>("recipe");
        QTest::newRow("every field") << pancakes();
        QTest::newRow("no date, no source, no category") << tea();
        ExportRecipe world;
        world.fields = {.name = QStringLiteral("Crème brûlée 🍮 «maison»"),
                        .ingredients = QStringLiteral("½ cup sugar\r\n4 jaunes d'œufs\r\n"
                                                      "1 gousse de vanille"),
                        .directions = QStringLiteral("Cuire au bain-marie à 150 °C."),
                        .from = QStringLiteral("Tante Hélène")};
        world.category = QStringLiteral("Desserts");
        QTest::newRow("beyond ASCII") << world;
        ExportRecipe lengthy;
        lengthy.fields.name = QStringLiteral("Stew");
        lengthy.fields.ingredients =
            QStringLiteral("2 pounds of beef chuck, cut into pieces of about one inch, dried well "
                           "and salted  the night before\r\n1 onion");
        QString paragraph;
        for (int i = 0; i < 12; ++i)
            paragraph +=
                QStringLiteral("Simmer gently and stir now and then, %1. 2. Taste  it. ").arg(i);
        lengthy.fields.directions = QStringLiteral("1. Brown the meat.\r\n2. ") +
                                    paragraph.trimmed() + QStringLiteral("\r\n3) Serve hot.");
        lengthy.fields.date = QStringLiteral("Winter 1998");
        QTest::newRow("long lines and numbered steps") << lengthy;
        ExportRecipe bare;
        bare.fields.name = QStringLiteral("Water");
        QTest::newRow("nothing but a name") << bare;
    }
    void mealMaster()
    {
        QFETCH(ExportRecipe, recipe);
        // Two recipes in one file, so that one's end is seen to be where it is.
        QStringList problems;
        const QList<interchange::ImportedRecipe> back =
            readBack(interchange::mealMasterRecipe(recipe) + interchange::mealMasterRecipe(tea()),
                     &problems);
        QCOMPARE(problems, QStringList());
        QCOMPARE(back.size(), 2);
        const recipe::RecipeFields& got = back.first().fields;
        QCOMPARE(got.name, recipe.fields.name);
        QCOMPARE(got.ingredients, recipe.fields.ingredients);
        QCOMPARE(got.directions, directionsBack(recipe.fields));
        QCOMPARE(back.first().categories,
                 recipe.category.isEmpty() ? QStringList() : QStringList({recipe.category}));
        QCOMPARE(back.last().fields.name, QStringLiteral("Tea"));
        QCOMPARE(back.last().fields.directions, QStringLiteral("Boil"));
    }

    // JSON-LD, alone and inside the exported web page: all five fields and the category.
    void jsonLdAndHtml_data()
    {
        QTest::addColumn<ExportRecipe>("recipe");
        QTest::newRow("every field") << pancakes();
        QTest::newRow("no date, no source, no category") << tea();
        ExportRecipe world;
        world.fields = {.date = QStringLiteral("Noël 1999"),
                        .name = QStringLiteral("Crème brûlée 🍮 </script> & <b>"),
                        .ingredients = QStringLiteral("½ cup sugar\r\n4 jaunes d'œufs"),
                        .directions = QStringLiteral("1. Cuire au bain-marie.\r\n2. Servir froid."),
                        .from = QStringLiteral("https://example.org/creme")};
        world.category = QStringLiteral("Desserts");
        QTest::newRow("beyond ASCII, a web address, markup") << world;
    }
    void jsonLdAndHtml()
    {
        QFETCH(ExportRecipe, recipe);
        const QList<ExportRecipe> both{recipe, tea()};
        for (const bool page : {false, true}) {
            QList<interchange::ImportedRecipe> back;
            const auto take = [&](interchange::ImportedRecipe&& r) {
                back << std::move(r);
                return true;
            };
            const interchange::ReadSummary summary =
                page ? interchange::readHtml(interchange::htmlPage(both), take)
                     : interchange::readJsonLd(interchange::jsonLdDocument(both), take);
            QVERIFY(!summary.failure);
            QCOMPARE(back.size(), 2);
            QCOMPARE(back.first().fields, recipe.fields);
            QCOMPARE(back.first().categories,
                     recipe.category.isEmpty() ? QStringList() : QStringList({recipe.category}));
            QCOMPARE(back.last().fields, tea().fields);
        }
    }
};

QTEST_MAIN(TestRoundTrip)
#include "test_roundtrip.moc"
