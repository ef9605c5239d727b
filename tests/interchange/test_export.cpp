// The writers: the bytes each format gets for a recipe, and what a reader of the file sees.

#include "ExportTests.h"
#include "PdfText.h"
#include "TestEnv.h"

#include "interchange/HtmlWriter.h"
#include "interchange/JsonLdWriter.h"
#include "interchange/MealMasterWriter.h"
#include "interchange/PdfBookWriter.h"
#include "interchange/TextWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace exporttests;
using interchange::ExportRecipe;

Q_DECLARE_METATYPE(interchange::ExportRecipe)

namespace {

// The expected texts below are written with bare newlines. The input must hold no CR of its own,
// because "\r\n" would become "\r\r\n".
QByteArray crlf(const QByteArray& lines)
{
    QByteArray out = lines;
    out.replace("\n", "\r\n");
    return out;
}

} // namespace

// The slots call the writers directly and share no state. JSON is parsed before it is compared, so
// key order and spacing do not matter; a PDF book goes through a temporary file because the
// reading tools take a path.
class TestExport : public QObject
{
    Q_OBJECT
private slots:
    void mealMaster_data()
    {
        QTest::addColumn<ExportRecipe>("recipe");
        QTest::addColumn<QByteArray>("bytes");
        // Amounts stay part of the ingredient text: "2 eggs" goes whole into column 12, with the
        // columns before it blank. Source and date follow the directions as paragraphs of their
        // own.
        QTest::newRow("every field") << pancakes()
                                     << crlf("---------- Meal-Master recipe exported by Marjolet\n"
                                             "\n"
                                             "      Title: Pancakes\n"
                                             " Categories: Breakfast\n"
                                             "\n"
                                             "           2 eggs\n"
                                             "           1 cup flour\n"
                                             "           milk\n"
                                             "\n"
                                             "  Whisk everything.\n"
                                             "\n"
                                             "  Fry in butter.\n"
                                             "\n"
                                             "  Source: old cookbook\n"
                                             "\n"
                                             "  Date: 1 May 2001\n"
                                             "\n"
                                             "-----\n"
                                             "\n");
        // Name, category, source and date all stay empty. The source and date paragraphs then
        // disappear, while the title falls back to Untitled and the Categories line stays, without
        // a trailing space.
        ExportRecipe odd;
        // Outer spaces are trimmed and the blank line is dropped. Five dashes alone end a recipe
        // in this format, so that line gains a sixth. The flour line breaks between words and goes
        // on after a dash that marks a continuation; the last line has no space to break at and
        // stays whole.
        odd.fields.ingredients =
            QStringLiteral("  1 1/2 cups of the finest stone-ground flour  \r\n\r\n-----\r\n"
                           "Supercalifragilisticexpialidocious-and-more");
        // The expected break falls before "is", which keeps "2." and "3)" away from the start of a
        // line, where they would look like step numbers. MMMMM can also open or close a recipe, so
        // it gains a letter.
        odd.fields.directions =
            QStringLiteral("Stir the batter slowly with a wooden spoon for a good long while, "
                           "until it is 2. Rest it 3) then fry.\r\n\r\nMMMMM\r\n"
                           "Épices: 1 pincée");
        // The literal is split after \xa9 because a hex escape takes in all the hex digits that
        // follow, and the next letter, e, is one.
        QTest::newRow("long, blank and marker lines, no name")
            << odd
            << crlf("---------- Meal-Master recipe exported by Marjolet\n"
                    "\n"
                    "      Title: Untitled\n"
                    " Categories:\n"
                    "\n"
                    "           1 1/2 cups of the finest\n"
                    "           -stone-ground flour\n"
                    "           ------\n"
                    "           Supercalifragilisticexpialidocious-and-more\n"
                    "\n"
                    "  Stir the batter slowly with a wooden spoon for a good long while, until it\n"
                    "  is 2. Rest it 3) then fry.\n"
                    "\n"
                    "  MMMMMM\n"
                    "\n"
                    "  \xc3\x89pices: 1 pinc\xc3\xa9"
                    "e\n"
                    "\n"
                    "-----\n"
                    "\n");
    }
    void mealMaster()
    {
        QFETCH(ExportRecipe, recipe);
        QFETCH(QByteArray, bytes);
        QCOMPARE(interchange::mealMasterRecipe(recipe), bytes);
    }

    void jsonLd()
    {
        // A single recipe is the root object itself; the two passed further down sit in an @graph
        // array instead.
        const auto one = QJsonDocument::fromJson(interchange::jsonLdDocument({pancakes()}));
        QVERIFY(one.isObject());
        const QJsonObject r = one.object();
        QCOMPARE(r.value("@context").toString(), QStringLiteral("https://schema.org"));
        QCOMPARE(r.value("@type").toString(), QStringLiteral("Recipe"));
        QCOMPARE(r.value("name").toString(), QStringLiteral("Pancakes"));
        QCOMPARE(r.value("datePublished").toString(), QStringLiteral("1 May 2001"));
        QCOMPARE(r.value("author").toObject().value("name").toString(),
                 QStringLiteral("old cookbook"));
        QCOMPARE(r.value("recipeCategory").toString(), QStringLiteral("Breakfast"));
        QCOMPARE(r.value("recipeIngredient").toArray(),
                 QJsonArray({"2 eggs", "1 cup flour", "milk"}));
        const QJsonArray steps = r.value("recipeInstructions").toArray();
        QCOMPARE(steps.size(), 2);
        QCOMPARE(steps.at(1).toObject().value("@type").toString(), QStringLiteral("HowToStep"));
        QCOMPARE(steps.at(1).toObject().value("text").toString(), QStringLiteral("Fry in butter."));

        // tea() has no date, so datePublished must be missing and not an empty string. A source
        // that is a web address becomes url instead of author, whereas "old cookbook" above became
        // an author name.
        ExportRecipe web = tea();
        web.fields.from = QStringLiteral("https://example.org/tea");
        const auto two = QJsonDocument::fromJson(interchange::jsonLdDocument({pancakes(), web}));
        const QJsonArray graph = two.object().value("@graph").toArray();
        QCOMPARE(graph.size(), 2);
        QCOMPARE(graph.at(1).toObject().value("url").toString(),
                 QStringLiteral("https://example.org/tea"));
        QVERIFY(!graph.at(1).toObject().contains("author"));
        QVERIFY(!graph.at(1).toObject().contains("datePublished"));
    }

    // Every text is escaped: in the page, in its title and contents, and in the JSON-LD inside
    // it, where "</script>" would end the script.
    void htmlEscapesEveryText()
    {
        ExportRecipe hostile = tea();
        // The name carries characters that mean something in HTML. The directions would close the
        // JSON-LD script early and open a second one if they were copied in as they are.
        hostile.fields.name = QStringLiteral("<b>Tom & \"Jerry\"</b>");
        hostile.fields.directions = QStringLiteral("</script><script>alert(1)</script>");
        const QString page = QString::fromUtf8(interchange::htmlPage({pancakes(), hostile}));
        QVERIFY(!page.contains(QStringLiteral("<b>Tom")));
        QVERIFY(!page.contains(QStringLiteral("alert(1)</script>")));
        // The page's own JSON-LD block accounts for one opening and one closing tag; a second of
        // either would come from recipe text.
        QCOMPARE(page.count(QStringLiteral("</script>")), 1);
        QCOMPARE(page.count(QStringLiteral("<script")), 1);
        QVERIFY(page.contains(QStringLiteral(
            "<li><a href=\"#recipe-2\">&lt;b&gt;Tom &amp; &quot;Jerry&quot;&lt;/b&gt;"
            "</a></li>")));
        QVERIFY(page.contains(QStringLiteral("<li><a href=\"#recipe-1\">Pancakes</a></li>")));
        QVERIFY(page.contains(QStringLiteral("<article id=\"recipe-2\">")));
        QVERIFY(page.contains(QStringLiteral("<li>1 cup flour</li>")));
        QVERIFY(page.contains(QStringLiteral("<p>Fry in butter.</p>")));
        QVERIFY(page.contains(QStringLiteral("<p class=\"from\">From: old cookbook</p>")));
        // The JSON-LD says the same as the page, once the script's escapes are read.
        const qsizetype from = page.indexOf(QStringLiteral("application/ld+json\">")) + 21;
        // The marker searched for is 21 characters long, so the slice starts right after it and
        // ends just before the closing tag, which leaves pure JSON.
        const QString json = page.mid(from, page.indexOf(QStringLiteral("</script>")) - from);
        const auto doc = QJsonDocument::fromJson(json.toUtf8());
        // Parsing undoes the escapes inside the script, so the name must come back with its raw
        // angle brackets and quotes.
        QCOMPARE(doc.object().value("@graph").toArray().at(1).toObject().value("name").toString(),
                 hostile.fields.name);
    }

    void plainText()
    {
        // tea() has neither date nor source, so those lines vanish and leave no empty labels. Its
        // text ends in a single newline, which shows that the blank line ahead of the 72 equals
        // signs belongs to the separator.
        QCOMPARE(interchange::plainTextRecipe(pancakes()) + interchange::plainTextSeparator() +
                     interchange::plainTextRecipe(tea()),
                 QByteArray("Pancakes\nDate: 1 May 2001\nFrom: old cookbook\n\nIngredients:\n"
                            "2 eggs\n1 cup flour\nmilk\n\nDirections:\nWhisk everything.\n"
                            "Fry in butter.\n\n") +
                     QByteArray(72, '=') +
                     "\n\nTea\n\nIngredients:\nWater\nMint\n\nDirections:\nBoil\n");
    }

    // A contents page whose lines link to the page each recipe begins on; each recipe from a
    // page of its own, as it prints; every page numbered.
    void pdfBook()
    {
        QTemporaryDir dir;
        ExportRecipe longOne = pancakes();
        longOne.fields.name = QStringLiteral("Long soup");
        // Together with the two lines of pancakes() this gives 122 direction lines, enough to run
        // over more than one page.
        for (int i = 1; i <= 120; ++i)
            longOne.fields.directions += QStringLiteral("\r\nStep %1: stir.").arg(i);
        print::PrintStyle style;
        // Bold titles bring in the second font that the font list at the end expects.
        style.PrintFontStyle = print::TitleStyle::Bold;
        const QString out = dir.filePath(QStringLiteral("book.pdf"));
        writeBytes(out, interchange::pdfBook({pancakes(), longOne, tea()}, style, {}));

        QString error;
        const int pages = pdfPages(out, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // One page of contents, one for Pancakes, at least two for the long recipe and one for Tea
        // make five the minimum.
        QVERIFY2(pages >= 5, qPrintable(QString::number(pages)));
        const exporttests::PdfView view = exporttests::viewOf(out);
        QVERIFY2(view.error.isEmpty(), qPrintable(view.error));
        // Each entry holds the page number printed in the contents and, after the arrow, the page
        // the link leads to; both must agree. The length of the long recipe depends on the layout,
        // so Tea is expected on the last page, whatever its number.
        QCOMPARE(view.links, QStringList({"Pancakes  2 -> 2", "Long soup  3 -> 3",
                                          QStringLiteral("Tea  %1 -> %1").arg(pages)}));
        QCOMPARE(view.firstLines.size(), pages);
        QCOMPARE(view.firstLines.value(0), QStringLiteral("Contents"));
        QCOMPARE(view.firstLines.value(1),
                 QStringLiteral("Pancakes (1 May 2001) from: old cookbook"));
        QCOMPARE(view.firstLines.value(2),
                 QStringLiteral("Long soup (1 May 2001) from: old cookbook"));
        // The heading keeps its brackets and "from:" even when date and source are empty.
        QCOMPARE(view.firstLines.value(pages - 1), QStringLiteral("Tea () from: "));
        const QStringList lines = pdfLines(out, &error);
        for (int n = 1; n <= pages; ++n)
            QVERIFY2(lines.contains(QString::number(n)), qPrintable(QString::number(n)));
        QVERIFY(lines.contains(QStringLiteral("Step 120: stir.")));
        QCOMPARE(pdfInfo(out, QStringLiteral("Title"), &error), QStringLiteral("Recipes"));
        QStringList fonts = pdfFonts(out, &error);
        fonts.removeDuplicates();
        fonts.sort();
        QCOMPARE(fonts, QStringList({"LiberationMono", "LiberationMono-Bold"}));
    }

    // Enough recipes that the contents take more than one page: the pages named are still the
    // pages the recipes begin on.
    void longContents()
    {
        QList<ExportRecipe> recipes;
        // The page numbers depend on the length of the contents themselves: one more contents page
        // moves each recipe down by one.
        for (int i = 1; i <= 120; ++i) {
            ExportRecipe r = tea();
            r.fields.name = QStringLiteral("Tea %1").arg(i);
            recipes << r;
        }
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("book.pdf"));
        writeBytes(out, interchange::pdfBook(recipes, print::PrintStyle(), {}));
        QString error;
        const int pages = pdfPages(out, &error);
        // Each of these short recipes fits on one page, so 120 recipes take 120 pages and the rest
        // are contents.
        const int contents = pages - 120;
        QVERIFY2(contents >= 2, qPrintable(QString::number(pages)));
        const exporttests::PdfView view = exporttests::viewOf(out);
        QCOMPARE(view.links.size(), 120);
        // With 3 contents pages the book has 123 pages and Tea 120 begins on page 123. firstLines
        // counts from 0, so that page is entry 122, which is contents + 119.
        QCOMPARE(view.links.value(119), QStringLiteral("Tea 120  %1 -> %1").arg(contents + 120));
        QCOMPARE(view.firstLines.value(contents + 119), QStringLiteral("Tea 120 () from: "));
    }
};

QTEST_MAIN(TestExport)
#include "test_export.moc"
