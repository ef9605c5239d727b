// Folding and the book's search: a table of queries against a small book, each answer written
// out and also held against the plain reference search; the search keeps name order as recipes
// come, change and go.

#include "BookReference.h"

#include "book/Fold.h"
#include "book/Index.h"
#include "book/Reading.h"
#include "category/CategoryOrder.h"
#include "platform/ansi.h"
#include "platform/utf8.h"
#include "recipe/RecipeFile.h"

#include <QtTest>

using recipe::RecipeFields;

namespace {

// The literals are UTF-8, so fromUtf8 keeps the accented letters whole. The arguments stand in the
// order in which a recipe file holds its fields; a caller that swaps two of them still compiles,
// as all five have one type.
RecipeFields fields(const char* date, const char* name, const char* ingredients,
                    const char* directions, const char* from)
{
    return {.date = QString::fromUtf8(date),
            .name = QString::fromUtf8(name),
            .ingredients = QString::fromUtf8(ingredients),
            .directions = QString::fromUtf8(directions),
            .from = QString::fromUtf8(from)};
}

struct Fixture
{
    // The same string is the folder's key in the index and the category's name in the reference
    // book, so it must match one of the addFolder calls in initTestCase unless it is "".
    const char* category; // "" for the program directory
    RecipeFields fields;  // date, name, ingredients, directions, from
};

const std::vector<Fixture>& fixtures()
{
    // Built once, at the first call, and shared from then on. The recipes are deliberately usable
    // as an order test: they are not listed by name (Crème brûlée stands before Coconut soup), so
    // a search that merely kept the order of arrival would fail.
    static const std::vector<Fixture> all = {
        {"", fields("", "Crème brûlée", "cream\r\nsugar\r\neggs", "Bake in a water bath", "Łódź")},
        {"Soups", fields("12/03/2001", "Coconut soup", "coconut milk\r\nlemongrass",
                         "Simmer gently;\r\nadd the coconut milk at the end", "Aunt Mary")},
        {"Soups", fields("", "Leek soup", "leeks\r\npotatoes", "Boil the\r\nwater, add leeks", "")},
        {"Soups", fields("", "Bread", "flour, water", "Dip in soup", "")},
        {"Desserts", fields("", "Coconut macaroons", "shredded coconut\r\negg whites",
                            "Bake until golden", "")},
        {"Desserts", fields("", "Smørrebrød", "rye bread\r\nBUTTER", "Spread", "København")},
        {"Desserts", fields("", "Æbleskiver", "apples", "Fry", "")},
        {"Desserts", fields("", "Straße cake", "flour", "Bake", "Großmutter")},
        {"", fields("", "Thai curry", "COCONUT MILK\r\nchicken", "Stir", "")},
    };
    return all;
}

// Turns ids into names without sorting them, so a comparison with the result checks the order of
// the answer as well as its contents.
QStringList names(const book::Index& index, const std::vector<int>& ids)
{
    QStringList out;
    for (int id : ids)
        out << index.recipe(id).name;
    return out;
}

} // namespace

// The index and the reference book are filled once with the same recipes and then only read by
// queries(). The slots that alter a book, changes() and manyRecipes(), build their own, so the
// order in which the slots run does not matter.
class TestQuery : public QObject
{
    Q_OBJECT

    book::Index index;
    // Its recipes and category lists run in parallel: position i in one belongs to position i in
    // the other.
    reference::Book plain;

private slots:
    void initTestCase()
    {
        const category::CategoryOrder order;
        // Folders come before their recipes, since put() does not take a recipe for a folder the
        // index does not cover (see the end of changes()). The program directory needs no such
        // call; it is folder 0.
        index.addFolder("Soups", "Soups");
        index.addFolder("Desserts", "Desserts");
        int n = 0;
        for (const Fixture& f : fixtures()) {
            // Gives 1.txt, 2.txt and so on. The names must differ within a folder, because a
            // second put() under the same folder and file replaces the first recipe.
            const QByteArray file = QByteArray::number(++n) + ".txt";
            index.put(book::makeRecipe(f.category, file, f.fields, order));
            plain.recipes.push_back(f.fields);
            plain.category.push_back(QString::fromUtf8(f.category));
        }
    }

    void folding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("folded");
        QTest::newRow("case and accents") << QString("Crème BRÛLÉE") << QByteArray("creme brulee");
        QTest::newRow("letters without a decomposition")
            << QString("Łódź Smørrebrød Đakovo Ħal") << QByteArray("lodz smorrebrod dakovo hal");
        QTest::newRow("spelled out")
            << QString("Straße ÆBLE œuf Þór") << QByteArray("strasse aeble oeuf thor");
        QTest::newRow("compatibility forms") << QString("ﬁne ＡＢＣ ²") << QByteArray("fine abc 2");
        // An e followed by the combining grave accent U+0300: two characters that must fold to the
        // single letter the composed è folds to.
        QTest::newRow("decomposed accents") << QString("Cre\u0300me") << QByteArray("creme");
        // A run of mixed blanks becomes one space: space, CR, LF, tab, space between a and b, then
        // a no-break space and an em space between b and c.
        QTest::newRow("blanks and line breaks")
            << QString("a \r\n\t b\u00a0\u2003c") << QByteArray("a b c");
        // In Unicode this letter's lower case is i plus a combining dot, and the dot must go, or
        // "istanbul" would never match.
        QTest::newRow("dotted capital I") << QString("İstanbul") << QByteArray("istanbul");
        QTest::newRow("Greek and Cyrillic") << QString("ΣΟΦΊΑ Борщ") << QByteArray("σοφια борщ");
        // Both characters are surrogate pairs in a QString. The face has nothing simpler to fold
        // to and keeps its four UTF-8 bytes; the mathematical bold A becomes a plain a.
        QTest::newRow("outside the basic plane")
            << QString("soup 😀 𝐀") << QByteArray("soup \xF0\x9F\x98\x80 a");
        QTest::newRow("quotes and dashes") << QString("“hot” – now") << QByteArray("\"hot\" - now");
        // Long enough for eight bytes at a time: capitals, punctuation, single blanks, and two
        // blanks in a row across the eight-byte steps.
        QTest::newRow("plain ASCII at length")
            << QString("The QUICK brown Fox  jumps OVER the lazy dog;   ZEBRA-crossing {@[`]} "
                       "~end AZaz09 x")
            << QByteArray("the quick brown fox jumps over the lazy dog; zebra-crossing {@[`]} "
                          "~end azaz09 x");
        QTest::newRow("NUL dropped") << QString(QChar(0)) + "x" << QByteArray("x");
        // Half a surrogate pair is no character; it folds to U+FFFD, the replacement character,
        // whose UTF-8 bytes are EF BF BD.
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray("\xEF\xBF\xBD");
    }

    void folding()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, folded);
        // Both foldings are held against the answer written in the row, not just against each
        // other, so a mistake they share still shows.
        QCOMPARE(QByteArray::fromStdString(book::folded(text)), folded);
        QCOMPARE(QByteArray::fromStdString(reference::fold(text)), folded);

        // Folded straight from a file's bytes, as the book reads recipes, in either form.
        const QByteArray utf8 = platform::utf8::encode(text);
        // A lone surrogate has no UTF-8 form, so its row is kept out here even if the encoder put
        // something well formed in its place.
        if (platform::utf8::wellFormed(utf8) && !text.contains(QChar(0xD800))) {
            std::string out;
            book::appendFolded(out, utf8, true);
            QCOMPARE(QByteArray::fromStdString(out), folded);
        }
        // A text with a character the one-byte encoding lacks cannot be stored in that form, so
        // such rows skip this check.
        if (platform::ansi::encodable(text)) {
            std::string out;
            book::appendFolded(out, platform::ansi::encode(text), false);
            QCOMPARE(QByteArray::fromStdString(out), folded);
        }
    }

    // Recipe files made by hand, read as the book reads them: what loads is what the recipe
    // reader loads, with the same name, date and folded text; what it refuses is left out.
    void readingFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("loads");
        // The length is passed because the files are full of NULs, and many begin with two; a
        // QByteArray made from the pointer alone would stop at the first. One is taken off for the
        // NUL the compiler adds to a literal.
        const auto bytes = [](const char* b, size_t n) { return QByteArray(b, qsizetype(n - 1)); };
// A macro, since sizeof has to see the literal as an array; inside a function it would already be
// a pointer.
#define BYTES(literal) bytes(literal, sizeof literal)
        QTest::newRow("Windows-1252, every high byte")
            << BYTES("1/2/03\0\0Cr\xe8me \x80\x81\x9c\xa0\xdf\0\0Eggs\r\nMILK\0\0Bake\0\0Gro\xdf"
                     "mutter\0\0")
            << true;
        // The file starts with the UTF-8 byte order mark. The literal is broken after \xbf and
        // \xb3 because the next characters, 3 and d, are hex digits and would otherwise be read as
        // part of the escape.
        QTest::newRow("UTF-8 behind the mark")
            << BYTES("\xef\xbb\xbf"
                     "3 \xce\x9c\xce\xb1\xce\x90\0\0\xc5\x81\xc3\xb3"
                     "d\xc5\xba "
                     "\xf0\x9f\xa5\x9f\0\0m\xc4\x85ka\0\0Boil\0\0\0\0")
            << true;
        // Two NULs close a field, one does not: the ingredients run on to the next pair, with
        // "xhidden" after the single NUL.
        QTest::newRow("a NUL inside a field: what follows it is not shown, nor found")
            << BYTES("\0\0Soup\0\0Leek\0xhidden\0\0Stir\0\0\0\0") << true;
        // The bad byte FF sits in the part that is never shown, yet the whole file is refused.
        QTest::newRow("UTF-8 malformed after a NUL")
            << BYTES("\xef\xbb\xbf\0\0Soup\0\0Leek\0\xff\0\0Stir\0\0\0\0") << false;
        // C3 announces a two-byte character, but "(" cannot be its second byte.
        QTest::newRow("UTF-8 malformed in the directions")
            << BYTES("\xef\xbb\xbf\0\0Soup\0\0Leek\0\0St\xc3(r\0\0\0\0") << false;
        // Without a pair of NULs not even the first field ends, and the file is refused. The next
        // row breaks off too, but inside the ingredients, after date and name have closed, and it
        // loads.
        QTest::newRow("a date that never closes") << QByteArray(60, 'x') << false;
        QTest::newRow("the end inside a later field") << BYTES("1\0\0Soup\0\0Lee") << true;
#undef BYTES
    }

    void readingFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, loads);
        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("recipe.txt")));
        QFile out(QFile::decodeName(path));
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(file) == file.size());
        // Closing writes out what QFile still buffers; the reader below opens the file by its path
        // and could otherwise find it short.
        out.close();

        const category::CategoryOrder order;
        const std::optional<book::Recipe> read =
            book::readRecipeFile("", "recipe.txt", path, order);
        recipe::RecipeFields f;
        // The recipe reader and the book's reader are each held against the row's answer, so they
        // must agree on refusals as well. This call also fills f, which the comparisons below rely
        // on.
        QCOMPARE(recipe::parseRecipe(file, f) == recipe::ReadOutcome::Loaded, loads);
        QCOMPARE(read.has_value(), loads);
        // A refused file leaves read empty, and it must not be dereferenced.
        if (!loads)
            return;
        QCOMPARE(read->name, f.name);
        QCOMPARE(read->date, f.date);
        // Folding the parsed fields must give the same bytes as the folding done while the book
        // read the file.
        const book::FoldedRecipe text = book::foldRecipe(f);
        const auto bytes = [](std::string_view v) {
            return QByteArray(v.data(), qsizetype(v.size()));
        };
        QCOMPARE(bytes(read->folded.text), bytes(text.text));
        QCOMPARE(read->folded.nameEnd, text.nameEnd);
    }

    // In the category column "" means the whole book, "-" the program directory, and anything else
    // a folder by name.
    void queries_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("found");

        // Æbleskiver comes last although it folds to "aebleskiver", which would put it before
        // Bread: name order is not the order of the folded text.
        const QStringList everything = {"Bread",        "Coconut macaroons", "Coconut soup",
                                        "Crème brûlée", "Leek soup",         "Smørrebrød",
                                        "Straße cake",  "Thai curry",        "Æbleskiver"};
        QTest::newRow("empty: every recipe in name order") << ""
                                                           << "" << everything;
        QTest::newRow("blanks only") << "  \t "
                                     << "" << everything;
        QTest::newRow("a word, name matches first")
            << "coconut"
            << "" << QStringList{"Coconut macaroons", "Coconut soup", "Thai curry"};
        // Bread has "soup" only in its directions, so it follows the two recipes with the word in
        // their names, though by name it would come first.
        QTest::newRow("name first, then the rest in name order")
            << "soup"
            << "" << QStringList{"Coconut soup", "Leek soup", "Bread"};
        QTest::newRow("two words anywhere") << "coconut milk"
                                            << "" << QStringList{"Coconut soup", "Thai curry"};
        // "coco" begins coconut and "gent" begins gently. Coconut macaroons has the first but not
        // the second, and drops out.
        QTest::newRow("prefixes as typed") << "coco gent"
                                           << "" << QStringList{"Coconut soup"};
        QTest::newRow("a phrase") << "\"coconut milk\""
                                  << "" << QStringList{"Coconut soup", "Thai curry"};
        QTest::newRow("a phrase out of order") << "\"milk coconut\""
                                               << "" << QStringList{};
        // The directions read "Boil the", a line break, "water"; the break folds to one blank, so
        // the phrase matches.
        QTest::newRow("a phrase across a line break") << "\"the water\""
                                                      << "" << QStringList{"Leek soup"};
        // A quote not yet closed runs to the end of what was typed, and its last word may be
        // unfinished: "coc" matches the start of coconut.
        QTest::newRow("an open phrase narrows as typed") << "\"add the coc"
                                                         << "" << QStringList{"Coconut soup"};
        QTest::newRow("a phrase and a word") << "\"egg whites\" golden"
                                             << "" << QStringList{"Coconut macaroons"};
        QTest::newRow("no phrase across fields") << "\"golden shredded\""
                                                 << "" << QStringList{};
        QTest::newRow("accents ignored") << "creme"
                                         << "" << QStringList{"Crème brûlée"};
        QTest::newRow("accents typed") << "CRÈME BRÛLÉE"
                                       << "" << QStringList{"Crème brûlée"};
        QTest::newRow("l with stroke") << "LODZ"
                                       << "" << QStringList{"Crème brûlée"};
        QTest::newRow("o with stroke") << "smorrebrod"
                                       << "" << QStringList{"Smørrebrød"};
        QTest::newRow("sharp s") << "strasse grossmutter"
                                 << "" << QStringList{"Straße cake"};
        // Typed with the capital sharp s, which must fold to "ss" just as the small one in the
        // recipe does.
        QTest::newRow("sharp s typed") << "STRAẞE"
                                       << "" << QStringList{"Straße cake"};
        QTest::newRow("ligature") << "aebleskiver"
                                  << "" << QStringList{"Æbleskiver"};
        QTest::newRow("case ignored") << "bUtTeR"
                                      << "" << QStringList{"Smørrebrød"};
        QTest::newRow("a word only in the directions") << "gently"
                                                       << "" << QStringList{"Coconut soup"};
        QTest::newRow("the date") << "12/03"
                                  << "" << QStringList{"Coconut soup"};
        QTest::newRow("recipe from") << "kobenhavn"
                                     << "" << QStringList{"Smørrebrød"};
        QTest::newRow("a category chosen")
            << ""
            << "Soups" << QStringList{"Bread", "Coconut soup", "Leek soup"};
        QTest::newRow("a word in a category") << "coconut"
                                              << "Desserts" << QStringList{"Coconut macaroons"};
        QTest::newRow("the program directory's own")
            << ""
            << "-" << QStringList{"Crème brûlée", "Thai curry"};
        QTest::newRow("nothing in that category") << "soup"
                                                  << "Desserts" << QStringList{};
        QTest::newRow("nothing found") << "zzz"
                                       << "" << QStringList{};
        // Three recipes match "coconut", but each word typed has to be found, so one miss empties
        // the answer.
        QTest::newRow("one word of two missing") << "coconut zzz"
                                                 << "" << QStringList{};
        QTest::newRow("the same word twice") << "leek LEEK"
                                             << "" << QStringList{"Leek soup"};
        // A phrase with nothing in it sets no condition; only "leek" counts.
        QTest::newRow("an empty phrase") << "\"\" leek"
                                         << "" << QStringList{"Leek soup"};
    }

    void queries()
    {
        QFETCH(QString, typed);
        QFETCH(QString, category);
        QFETCH(QStringList, found);
        // No value searches every folder, which differs from 0, the program directory alone.
        const std::optional<int> folder = category.isEmpty() ? std::nullopt
                                          : category == "-"  ? std::optional(0)
                                                             : index.folderOf(category.toUtf8());
        QCOMPARE(names(index, index.search(book::parseQuery(typed), folder)), found);
        // The reference takes a category by name and reads "" as the whole book, so it has no way
        // to be asked for the program directory's own recipes.
        if (category != "-")
            QCOMPARE(reference::search(plain, typed, category), found);
    }

    // Recipes that come, change their name and go keep the order and the counts true.
    void changes()
    {
        const category::CategoryOrder order;
        book::Index live;
        const int soups = live.addFolder("Soups", "Soups");
        // The file name is the recipe's identity here: the same one again means the recipe was
        // saved anew.
        const auto put = [&](const char* file, const char* name, const char* directions) {
            live.put(book::makeRecipe("Soups", file, fields("", name, "", directions, ""), order));
        };
        put("a", "Borscht", "beets");
        put("b", "Gazpacho", "tomatoes");
        put("c", "Minestrone", "beans");
        QCOMPARE(names(live, live.search({}, soups)),
                 QStringList({"Borscht", "Gazpacho", "Minestrone"}));
        // Gazpacho moves from the middle to the end, and its old words must leave the index with
        // its old name.
        put("b", "Zucchini soup", "courgettes"); // saved again under another name
        live.remove("Soups", "a");
        put("d", "Avgolemono", "lemon, egg");
        QCOMPARE(names(live, live.search({}, soups)),
                 QStringList({"Avgolemono", "Minestrone", "Zucchini soup"}));
        // Only the replaced version of b held this word.
        QCOMPARE(names(live, live.search(book::parseQuery(u"tomatoes"), soups)), QStringList());
        // Three put, one replaced, one removed and one added: 3 - 1 + 1 = 3. A replacement counted
        // as new would give 4.
        QCOMPARE(live.folder(soups).recipes, 3);
        // The folder's recipes go with it.
        live.removeFolder(soups);
        QCOMPARE(live.size(), 0);
        QVERIFY(!live.folderOf("Soups"));
        // A recipe for a folder the book no longer covers is not taken.
        put("e", "Pho", "");
        QCOMPARE(live.size(), 0);
    }

    // Enough recipes that the search is spread over threads: the same answer as the reference.
    void manyRecipes()
    {
        const category::CategoryOrder order;
        book::Index big;
        big.addFolder("C", "C");
        reference::Book plainBig;
        for (int i = 0; i < 6000; ++i) {
            // 7919 shares no factor with 6000, so each number from 0 to 5999 comes up once but out
            // of order: 0, 1919, 3838, 5757, 1676. The padding to four digits makes the order of
            // the names that of the numbers.
            const QString name =
                QStringLiteral("Recipe %1").arg((i * 7919) % 6000, 4, 10, QLatin1Char('0'));
            const QString text = i % 3 ? QStringLiteral("crème") : QStringLiteral("creme fraîche");
            // Every tenth recipe has the word in its name and every third in its ingredients.
            // "fraiche" thus finds 600 by name, then 1800 more by ingredients alone (2000 less the
            // 200 that have both), which tests the two groups and the order within each.
            const RecipeFields f{.name = i % 10 ? name : name + " fraiche", .ingredients = text};
            big.put(book::makeRecipe("C", QByteArray::number(i), f, order));
            plainBig.recipes.push_back(f);
            plainBig.category.push_back("C");
        }
        for (const char* typed : {"fraiche", "CREME", "\"e fr\"", "recipe 59", ""}) {
            const QStringList ours =
                names(big, big.search(book::parseQuery(QString::fromUtf8(typed))));
            QCOMPARE(ours, reference::search(plainBig, QString::fromUtf8(typed)));
        }
        // An answer written out, independent of the reference: i = 0 gives number 0000 and is a
        // multiple of ten, so it has the lowest name among the name matches.
        QCOMPARE(names(big, big.search(book::parseQuery(u"fraiche"))).first(),
                 QStringLiteral("Recipe 0000 fraiche"));
    }
};

// The class is declared in a .cpp file, so the moc output has to be included below for its slots
// to be found.
QTEST_MAIN(TestQuery)
#include "test_query.moc"
