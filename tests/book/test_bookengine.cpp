// The book's search engine against the plain reference search: a table of queries on a small
// book with each answer written out, a generated book of many recipes with queries drawn from
// its own words, a query typed and taken back letter by letter, and recipes that come, change
// and go, each answer the reference's.

#include "BookReference.h"

#include "book/Query.h"
#include "book/engine/Engine.h"
#include "book/engine/Vocabulary.h"
#include "category/CategoryOrder.h"

#include <QRandomGenerator>
#include <QtTest>

using book::engine::Engine;
using recipe::RecipeFields;

namespace {

// A book as the engine sees it: recipes by number, their folded text, and their name order.
struct EngineBook
{
    std::vector<std::optional<RecipeFields>> recipes; // by number; empty once removed
    std::vector<std::string> texts;
    Engine engine{[this](int id) { return std::string_view(texts[size_t(id)]); }};
    // The engine is given each text with its holder, as the book gives it, not to copy.
    bool held = false;

    void put(int id, const RecipeFields& f)
    {
        if (size_t(id) >= recipes.size()) {
            recipes.resize(size_t(id) + 1);
            texts.resize(size_t(id) + 1);
        }
        recipes[size_t(id)] = f;
        const book::FoldedRecipe folded = book::foldRecipe(f);
        texts[size_t(id)] = std::string(folded.text);
        if (held)
            engine.add(id, folded.text, folded.keep);
        else
            engine.add(id, texts[size_t(id)]);
    }
    // The same recipes as `other`, for an engine that takes them from what `other` saved.
    void sameRecipes(const EngineBook& other)
    {
        recipes = other.recipes;
        texts = other.texts;
    }
    void remove(int id)
    {
        recipes[size_t(id)].reset();
        engine.remove(id);
    }

    QStringList search(const QString& typed)
    {
        std::vector<int> ids;
        std::vector<QString> names;
        for (size_t i = 0; i < recipes.size(); ++i) {
            if (recipes[i]) {
                ids.push_back(int(i));
                names.push_back(recipes[i]->name);
            }
        }
        std::vector<int> order;
        for (int at : category::CategoryOrder().order(names))
            order.push_back(ids[size_t(at)]);
        QStringList out;
        const Engine::Matches m = engine.find(book::parseQuery(typed).terms);
        for (int id : engine.inOrder(m, order))
            out << recipes[size_t(id)]->name;
        return out;
    }

    reference::Book plain() const
    {
        reference::Book b;
        for (const auto& r : recipes) {
            if (r) {
                b.recipes.push_back(*r);
                b.category.push_back({});
            }
        }
        return b;
    }
};

RecipeFields fields(const char* name, const char* ingredients, const char* directions,
                    const char* from = "", const char* date = "")
{
    return {.date = QString::fromUtf8(date),
            .name = QString::fromUtf8(name),
            .ingredients = QString::fromUtf8(ingredients),
            .directions = QString::fromUtf8(directions),
            .from = QString::fromUtf8(from)};
}

const char* const kWords[] = {"crème", "brûlée",  "sugar", "butter", "flour", "Łódź",
                              "smør",  "coconut", "milk",  "lemon",  "thyme", "fraîche",
                              "pâte",  "Straße",  "oven",  "a",      "tea",   "eat",
                              "the",   "then",    "other", "leek",   "leeks", "ﬁne"};
constexpr int kWordCount = int(sizeof kWords / sizeof *kWords);

QString words(QRandomGenerator& rng, int count, const char* between)
{
    QString out;
    for (int i = 0; i < count; ++i) {
        if (i)
            out += QString::fromUtf8(rng.bounded(6) ? between : "  \r\n");
        out += QString::fromUtf8(kWords[rng.bounded(kWordCount)]);
    }
    return out;
}

RecipeFields generated(QRandomGenerator& rng, int n)
{
    return {.date = QStringLiteral("1/%1/2003").arg(n % 12 + 1),
            .name = words(rng, 1 + rng.bounded(3), " ") + QStringLiteral(" %1").arg(n),
            .ingredients = words(rng, rng.bounded(12), "\r\n"),
            .directions = words(rng, rng.bounded(30), " "),
            .from = rng.bounded(4) ? QString() : words(rng, 2, " ")};
}

// Queries a user could type into the generated book: words, pieces of words, two words, phrases
// (closed and open), one and two letters, and nothing found.
QStringList typedQueries(QRandomGenerator& rng, int count)
{
    QStringList out = {"e", "é", "ee", "ss", "ß", "th", "zz", "\"a\"", "\"", "x y", "1"};
    for (int i = 0; i < count; ++i) {
        const QString w = QString::fromUtf8(kWords[rng.bounded(kWordCount)]);
        const QString v = QString::fromUtf8(kWords[rng.bounded(kWordCount)]);
        const int from = rng.bounded(int(w.size()));
        switch (rng.bounded(6)) {
        case 0:
            out << w;
            break;
        case 1:
            out << w.mid(from, 1 + rng.bounded(3));
            break;
        case 2:
            out << w + ' ' + v.left(2);
            break;
        case 3:
            out << '"' + w.mid(from) + ' ' + v.left(1 + rng.bounded(int(v.size()))) + '"';
            break;
        case 4:
            out << '"' + w + ' ' + v + ' ' + w.left(2);
            break;
        default:
            out << w.toUpper() + QStringLiteral(" zq");
        }
    }
    return out;
}

} // namespace

class TestBookEngine : public QObject
{
    Q_OBJECT

private slots:
    void queries_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        const QStringList everything = {"Bread",        "Coconut macaroons", "Coconut soup",
                                        "Crème brûlée", "Leek soup",         "Smørrebrød",
                                        "Straße cake",  "Thai curry",        "Æbleskiver"};
        QTest::newRow("nothing typed: every recipe in name order") << "" << everything;
        QTest::newRow("a word, name matches first")
            << "coconut" << QStringList{"Coconut macaroons", "Coconut soup", "Thai curry"};
        QTest::newRow("inside longer words")
            << "conu" << QStringList{"Coconut macaroons", "Coconut soup", "Thai curry"};
        QTest::newRow("name first, then the rest")
            << "soup" << QStringList{"Coconut soup", "Leek soup", "Bread"};
        QTest::newRow("two words") << "coconut milk" << QStringList{"Coconut soup", "Thai curry"};
        QTest::newRow("a phrase") << "\"coconut milk\""
                                  << QStringList{"Coconut soup", "Thai curry"};
        QTest::newRow("a phrase out of order") << "\"milk coconut\"" << QStringList{};
        QTest::newRow("a phrase across a line break")
            << "\"the water\"" << QStringList{"Leek soup"};
        QTest::newRow("a phrase from inside one word into another")
            << "\"onut mi\"" << QStringList{"Coconut soup", "Thai curry"};
        QTest::newRow("a phrase of three words")
            << "\"add the coconut\"" << QStringList{"Coconut soup"};
        QTest::newRow("an open phrase") << "\"add the coc" << QStringList{"Coconut soup"};
        QTest::newRow("no phrase across fields") << "\"golden shredded\"" << QStringList{};
        QTest::newRow("a phrase in a name") << "\"leek soup\"" << QStringList{"Leek soup"};
        QTest::newRow("one letter")
            << "k" << QStringList{"Leek soup",    "Straße cake",  "Æbleskiver", "Coconut macaroons",
                                  "Coconut soup", "Crème brûlée", "Smørrebrød", "Thai curry"};
        QTest::newRow("one accented letter, folded")
            << "Ø"
            << QStringList{"Coconut macaroons", "Coconut soup", "Leek soup", "Smørrebrød", "Bread",
                           "Crème brûlée",      "Straße cake",  "Thai curry"};
        QTest::newRow("two letters") << "ee" << QStringList{"Crème brûlée", "Leek soup"};
        QTest::newRow("sharp s as two letters")
            << "ß" << QStringList{"Straße cake", "Coconut soup"};
        QTest::newRow("accents typed") << "CRÈME BRÛLÉE" << QStringList{"Crème brûlée"};
        QTest::newRow("l with stroke") << "lodz" << QStringList{"Crème brûlée"};
        QTest::newRow("ligature") << "aebleskiver" << QStringList{"Æbleskiver"};
        QTest::newRow("the date") << "12/03" << QStringList{"Coconut soup"};
        QTest::newRow("nothing found") << "zzz" << QStringList{};
        QTest::newRow("one word of two missing") << "coconut zzz" << QStringList{};
        QTest::newRow("an empty phrase") << "\"\" leek" << QStringList{"Leek soup"};
    }

    void queries()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        EngineBook b;
        const std::vector<RecipeFields> all = {
            fields("Crème brûlée", "cream\r\nsugar\r\neggs", "Bake in a water bath", "Łódź"),
            fields("Coconut soup", "coconut milk\r\nlemongrass",
                   "Simmer gently;\r\nadd the coconut milk at the end", "Aunt Mary", "12/03/2001"),
            fields("Leek soup", "leeks\r\npotatoes", "Boil the\r\nwater, add leeks"),
            fields("Bread", "flour, water", "Dip in soup"),
            fields("Coconut macaroons", "shredded coconut\r\negg whites", "Bake until golden"),
            fields("Smørrebrød", "rye bread\r\nBUTTER", "Spread", "København"),
            fields("Æbleskiver", "apples", "Fry"),
            fields("Straße cake", "flour", "Bake", "Großmutter"),
            fields("Thai curry", "COCONUT MILK\r\nchicken", "Stir"),
        };
        for (int i = 0; i < int(all.size()); ++i)
            b.put(i, all[size_t(i)]);
        QCOMPARE(b.search(typed), found);
        QCOMPARE(reference::search(b.plain(), typed), found);
    }

    // A generated book larger than one batch of indexing, each query as the reference finds it.
    void generatedBook()
    {
        QRandomGenerator rng(7);
        EngineBook b;
        for (int n = 0; n < 2600; ++n)
            b.put(n, generated(rng, n));
        const reference::Book plain = b.plain();
        for (const QString& typed : typedQueries(rng, 40))
            QCOMPARE(b.search(typed), reference::search(plain, typed));
    }

    // Typed and taken back one letter at a time: each answer narrowed from the one before is
    // the answer of a fresh search.
    void typing()
    {
        QRandomGenerator rng(11);
        EngineBook b;
        for (int n = 0; n < 300; ++n)
            b.put(n, generated(rng, n));
        const reference::Book plain = b.plain();
        const QString full = QStringLiteral("\"fraîche pâte\" leeks \"then oth");
        QStringList typed;
        for (int i = 1; i <= full.size(); ++i)
            typed << full.left(i);
        for (int i = full.size() - 1; i > 0; --i)
            typed << full.left(i);
        for (const QString& t : typed)
            QCOMPARE(b.search(t), reference::search(plain, t));
    }

    // Recipes that come, are saved again with other words, and go, some before they were ever
    // searched and some after; numbers are taken again by new recipes.
    void changes()
    {
        QRandomGenerator rng(13);
        EngineBook b;
        // One recipe far larger than the rest, among them all along.
        b.put(500, {.name = QStringLiteral("Feast"), .directions = words(rng, 20000, " ")});
        const QStringList asked = {"leek", "\"the leek", "ee", "sugar 1", "e", ""};
        for (int round = 0; round < 6; ++round) {
            for (int k = 0; k < 60; ++k) {
                const int id = rng.bounded(200);
                if (rng.bounded(3) == 0 && size_t(id) < b.recipes.size() && b.recipes[size_t(id)])
                    b.remove(id);
                else
                    b.put(id, generated(rng, round * 1000 + k));
            }
            const reference::Book plain = b.plain();
            for (const QString& typed : asked)
                QCOMPARE(b.search(typed), reference::search(plain, typed));
        }
        QCOMPARE(b.engine.size(), int(b.plain().recipes.size()));
    }

    // A book of many megabytes, indexed in a step that runs while recipes go on coming, and go
    // or change while they wait or while they are indexed; the first search comes while that
    // step may still run.
    void indexedWhileAdding()
    {
        QRandomGenerator rng(29);
        EngineBook b;
        b.held = true;
        // Recipes of about 60 KB: 160 of them are over the most that waits to be indexed.
        const auto large = [&](int n) {
            RecipeFields f = generated(rng, n);
            f.directions = (words(rng, 90 + rng.bounded(20), " ") + ' ').repeated(100);
            return f;
        };
        for (int n = 0; n < 200; ++n) {
            b.put(n, large(n));
            if (n % 7 == 6)
                b.remove(n - 3);
            // Again with other words: just put, or waiting still, or being indexed.
            if (n % 11 == 10)
                b.put(n - 10 * (n % 3), large(n + 5000));
            if (n % 13 == 12 && b.recipes[size_t(n - 12 * (n % 2))])
                b.remove(n - 12 * (n % 2));
        }
        QStringList found[3];
        const char* const typed[3] = {"\"the leek", "ee", "12 sugar"};
        for (int q = 0; q < 3; ++q)
            found[q] = b.search(QString::fromUtf8(typed[q]));
        const reference::Book plain = b.plain();
        for (int q = 0; q < 3; ++q)
            QCOMPARE(found[q], reference::search(plain, QString::fromUtf8(typed[q])));
        QCOMPARE(b.engine.size(), int(plain.recipes.size()));
    }

    // A word's hash is the same whether it is read in eight-byte steps from a longer text (as
    // when recipes are indexed) or on its own (as when a query or a saved index is read): words
    // of every length up to three steps, at every place of a text, its very end too.
    void wordHashes()
    {
        const std::string text = "crème fraîche, Łódź and smørrebrød: 0123456789abcdefghijklmn";
        for (size_t at = 0; at < text.size(); ++at) {
            for (size_t n = 0; at + n <= text.size() && n <= 24; ++n) {
                const std::string_view word = std::string_view(text).substr(at, n);
                const std::string alone(word);
                uint64_t head = 1;
                const uint64_t inText =
                    book::engine::Vocabulary::hashOf(word, text.data() + text.size(), head);
                QCOMPARE(inText, book::engine::Vocabulary::hashOf(alone));
                uint64_t first8 = 0;
                for (size_t k = 0; k < std::min<size_t>(n, 8); ++k)
                    first8 |= uint64_t(uint8_t(word[k])) << (8 * k);
                QCOMPARE(head, first8);
            }
        }
    }

    // Most of a large book taken out (a category removed), then new recipes under the numbers
    // the old ones had: nothing of the old ones is found.
    void mostRemoved()
    {
        QRandomGenerator rng(17);
        EngineBook b;
        for (int n = 0; n < 6000; ++n)
            b.put(n, generated(rng, n));
        QCOMPARE(b.search("\"then").size(), reference::search(b.plain(), "\"then").size());
        for (int n = 0; n < 6000; ++n) {
            if (n % 20)
                b.remove(n);
        }
        for (int n = 1; n < 400; n += 20)
            b.put(n, fields("Tea cake", "flour", "Bake"));
        const reference::Book plain = b.plain();
        for (const char* typed : {"then", "\"the", "e", "tea", "\"a leek\"", "cake"})
            QCOMPARE(b.search(QString::fromUtf8(typed)),
                     reference::search(plain, QString::fromUtf8(typed)));
    }

    // Saved and taken back by another engine: the same answers, and it goes on following
    // changes as the first would.
    void savedAndLoaded()
    {
        QRandomGenerator rng(19);
        EngineBook first;
        for (int n = 0; n < 2500; ++n)
            first.put(n, generated(rng, n));
        for (int n = 0; n < 2500; n += 3)
            first.remove(n);
        first.put(3, fields("Tea cake", "flour", "Bake"));
        const std::string saved = first.engine.save();

        EngineBook second;
        second.sameRecipes(first);
        QVERIFY(second.engine.load(saved));
        QCOMPARE(second.engine.size(), first.engine.size());
        const reference::Book plain = first.plain();
        for (const QString& typed : typedQueries(rng, 25))
            QCOMPARE(second.search(typed), reference::search(plain, typed));

        second.remove(3);
        second.put(4, fields("Leek tart", "leeks", "Bake the leeks"));
        second.put(2600, fields("Scones", "flour", "the oven"));
        const reference::Book changed = second.plain();
        for (const char* typed : {"leek", "\"the leeks", "tea", "sc", "the o"})
            QCOMPARE(second.search(QString::fromUtf8(typed)),
                     reference::search(changed, QString::fromUtf8(typed)));
    }

    // Phrases over the commonest words, which the engine answers from the pairs of words that
    // follow each other: the same recipes as the reference when a word taking part is not a
    // common one, when two blanks or a field's end lie between, for recipes indexed before the
    // common words were chosen, and for recipes that come and go after.
    void phrasesOfCommonWords()
    {
        EngineBook b;
        // A few added one at a time, each indexed before the common words are chosen.
        b.put(0, fields("Bathe the chicken", "chicken", "bathe chicken in the brine"));
        QCOMPARE(b.search("\"the chicken"), QStringList{"Bathe the chicken"});
        b.put(1, fields("Loathe chicken", "the", "chicken the end"));
        QCOMPARE(b.search("\"the chicken"), QStringList({"Bathe the chicken", "Loathe chicken"}));
        // Then many at once, most with "the" and "chicken" everywhere.
        QRandomGenerator rng(31);
        const char* const common[] = {"the", "chicken", "and", "of", "a", "with", "sauce"};
        const auto line = [&](int words) {
            QString out;
            for (int w = 0; w < words; ++w)
                out += QString::fromUtf8(common[rng.bounded(7)]) + ' ';
            return out;
        };
        for (int n = 2; n < 300; ++n)
            b.put(n, fields(qPrintable(line(3) + QString::number(n)), qPrintable(line(6)),
                            qPrintable(line(40))));
        b.put(300, fields("Bathe chicken", "", "bathe chicken"));           // uncommon first word
        b.put(301, fields("Chickens", "", "the chickens roast"));           // uncommon second
        b.put(302, fields("Apart", "", "the  chicken, then the\nchicken")); // never one blank
        b.put(303, fields("Ends the", "chicken first", "and the"));         // a field between
        b.put(304, fields("the chicken soup", "", "none"));                 // only in the name
        const QStringList queries = {"\"the chicken",    "\"the chicken\"", "\"he chick",
                                     "\"bathe chicken",  "\"e c",           "\"the ",
                                     "\" chicken",       "\"n t",           "\"the chickens",
                                     "\"and the chicken"};
        for (const QString& q : queries)
            QCOMPARE(b.search(q), reference::search(b.plain(), q));
        b.remove(300);
        b.put(1, fields("Chicken the", "", "the chicken"));
        b.put(305, fields("Soothe chicken", "", "soothe chicken"));
        for (const QString& q : queries)
            QCOMPARE(b.search(q), reference::search(b.plain(), q));
        // And so after being saved and taken back.
        EngineBook second;
        second.sameRecipes(b);
        QVERIFY(second.engine.load(b.engine.save()));
        for (const QString& q : queries)
            QCOMPARE(second.search(q), reference::search(b.plain(), q));
    }

    // Saved under other ids (as the book numbers its recipes by their place in the file it
    // saves), some left out: another engine answers for the recipes under their new ids.
    void savedUnderOtherIds()
    {
        QRandomGenerator rng(23);
        EngineBook first;
        for (int n = 0; n < 2200; ++n)
            first.put(n, generated(rng, n));
        first.remove(11);
        const auto savedId = [](int id) { return id % 7 == 3 ? -1 : 2199 - id; };
        const std::string saved = first.engine.save(savedId);

        EngineBook second;
        second.recipes.resize(2200);
        second.texts.resize(2200);
        for (int id = 0; id < 2200; ++id) {
            if (first.recipes[size_t(id)] && savedId(id) >= 0) {
                second.recipes[size_t(savedId(id))] = first.recipes[size_t(id)];
                second.texts[size_t(savedId(id))] = first.texts[size_t(id)];
            }
        }
        QVERIFY(second.engine.load(saved));
        QCOMPARE(second.engine.size(), 2200 - 1 - 314); // 11 removed, every seventh left out
        QVERIFY(second.engine.has(2199 - 12));
        QVERIFY(!second.engine.has(2199 - 11) && !second.engine.has(2199 - 3));
        const reference::Book plain = second.plain();
        for (const QString& typed : typedQueries(rng, 25))
            QCOMPARE(second.search(typed), reference::search(plain, typed));
        // An id left out is free for a new recipe.
        second.put(2199 - 3, fields("Leek tart", "leeks", "Bake the leeks"));
        QCOMPARE(second.search("leek tart"), QStringList{"Leek tart"});
    }

    // Bytes that are not what an engine saved are refused, and the engine answers as before.
    void damagedBytes_data()
    {
        QTest::addColumn<int>("cut");            // bytes kept, or -1 for all
        QTest::addColumn<int>("flipped");        // the byte changed, or -1
        QTest::addColumn<QByteArray>("instead"); // bytes given instead, when not empty
        QTest::newRow("nothing") << 0 << -1 << QByteArray();
        QTest::newRow("the header only") << 20 << -1 << QByteArray();
        QTest::newRow("cut in the ids") << 30 << -1 << QByteArray();
        QTest::newRow("cut in half") << -2 << -1 << QByteArray();
        QTest::newRow("the last byte missing") << -3 << -1 << QByteArray();
        QTest::newRow("another format") << -1 << 8 << QByteArray();
        QTest::newRow("the magic changed") << -1 << 0 << QByteArray();
        QTest::newRow("a byte of the words changed") << -1 << -2 << QByteArray();
        QTest::newRow("the checksum changed") << -1 << 12 << QByteArray();
        QTest::newRow("garbage") << -1 << -1 << QByteArray(5000, '\x5a');
        QTest::newRow("garbage behind the magic")
            << -1 << -1 << QByteArray("MJLWORDS").append(QByteArray(400, '\x01'));
    }

    void damagedBytes()
    {
        QFETCH(int, cut);
        QFETCH(int, flipped);
        QFETCH(QByteArray, instead);
        EngineBook saved;
        saved.put(0, fields("Leek soup", "leeks", "Boil the leeks"));
        saved.put(1, fields("Tea cake", "flour", "Bake"));
        std::string bytes = saved.engine.save();
        if (cut == -2)
            bytes.resize(bytes.size() / 2);
        else if (cut == -3)
            bytes.pop_back();
        else if (cut >= 0)
            bytes.resize(size_t(cut));
        if (flipped == -2)
            flipped = int(bytes.find("leeks"));
        if (flipped >= 0)
            bytes[size_t(flipped)] ^= 0x20;
        if (!instead.isEmpty())
            bytes = instead.toStdString();

        EngineBook b;
        b.put(0, fields("Scones", "flour", "the oven"));
        QVERIFY(!b.engine.load(bytes));
        QCOMPARE(b.search("flour"), QStringList{"Scones"});
        QCOMPARE(b.search("\"the oven"), QStringList{"Scones"});
        QCOMPARE(b.engine.size(), 1);
    }
};

QTEST_MAIN(TestBookEngine)
#include "test_bookengine.moc"
