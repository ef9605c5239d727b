// The book's search against the plainest one: random recipes and a random query, each byte
// picking from a small alphabet of letters that fold together (e, é, È, ł, L, ß, s), blanks,
// line breaks and quotes, so that matches, near matches and phrases are common. The index must
// find exactly the recipes in which every term occurs in some field of the code-point-by-code-
// point folding, name matches first, each group in the order the recipes were put. The search
// engine must find the same, asked first for the query without its last character (so that it
// narrows from that answer), again once a recipe has been taken out and put back, and once saved
// and taken back by another engine.

#include "../tests/book/BookReference.h"
#include "Check.h"

#include "book/Fold.h"
#include "book/Index.h"
#include "book/Query.h"
#include "book/engine/Engine.h"
#include "recipe/RecipeFile.h"

#include <QString>
#include <algorithm>

namespace {

constexpr char16_t kAlphabet[16] = {u'e', u'é',  u'È',  u'ł', u'L', u'ß', u's',   u'a',
                                    u' ', u'\r', u'\n', u'"', u'a', u'b', 0x0301, u'S'};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Pieces separated by byte 0xFF: the query, then the recipes' fields five at a time.
    std::vector<QString> pieces(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFF)
            pieces.emplace_back();
        else
            pieces.back() += QChar(kAlphabet[data[i] % 16]);
    }
    const QString typed = pieces[0];
    const book::Query query = book::parseQuery(typed);
    for (const std::string& t : query.terms)
        FUZZ_CHECK(!t.empty() && t.find('\0') == std::string::npos);

    book::Index index;
    std::vector<recipe::RecipeFields> plain;
    for (size_t at = 1, n = 0; at < pieces.size(); at += 5, ++n) {
        // The pieces in file order: date, name, ingredients, directions, recipe from.
        const auto piece = [&](size_t j) {
            return at + j < pieces.size() ? pieces[at + j] : QString();
        };
        const recipe::RecipeFields f{.date = piece(0),
                                     .name = piece(1),
                                     .ingredients = piece(2),
                                     .directions = piece(3),
                                     .from = piece(4)};
        book::Recipe r;
        r.fileName = QByteArray::number(qulonglong(n));
        r.name = QStringLiteral("r%1").arg(n, 4, 10, QLatin1Char('0')); // the put order
        r.folded = book::foldRecipe(f);
        index.put(std::move(r));
        plain.push_back(f);
        FUZZ_CHECK(book::folded(f.ingredients) == reference::fold(f.ingredients));
        // The same recipe saved and read as the book reads files: folded from its bytes. (The
        // alphabet has neither NUL nor byte 26; a date must be short enough to read back.)
        if (f.date.size() <= recipe::kDateMostCharacters) {
            recipe::RecipeBytes file;
            FUZZ_CHECK(recipe::splitRecipe(recipe::recipeBytes(f), file) ==
                       recipe::ReadOutcome::Loaded);
            FUZZ_CHECK(book::foldRecipe(file).text == index.recipe(int(n)).folded.text);
        }
    }

    std::vector<int> names, others;
    for (int i = 0; i < int(plain.size()); ++i) {
        const auto all = [&](bool nameOnly) {
            return std::all_of(query.terms.begin(), query.terms.end(), [&](const std::string& t) {
                return reference::holds(plain[size_t(i)], t, nameOnly);
            });
        };
        if (all(true))
            names.push_back(i);
        else if (all(false))
            others.push_back(i);
    }
    std::vector<QString> expected;
    for (const auto* group : {&names, &others}) {
        for (int i : *group)
            expected.push_back(QStringLiteral("r%1").arg(i, 4, 10, QLatin1Char('0')));
    }
    std::vector<QString> found;
    for (int id : index.search(query))
        found.push_back(index.recipe(id).name);
    FUZZ_CHECK(found == expected);

    std::vector<std::string> texts;
    for (int n = 0; n < index.size(); ++n)
        texts.emplace_back(index.recipe(n).folded.text);
    book::engine::Engine engine([&texts](int id) { return std::string_view(texts[size_t(id)]); });
    std::vector<int> order;
    for (int n = 0; n < int(texts.size()); ++n) {
        engine.add(n, texts[size_t(n)]);
        order.push_back(n);
    }
    const auto engineFinds = [&] {
        std::vector<QString> names;
        for (int id : engine.inOrder(engine.find(query.terms), order))
            names.push_back(index.recipe(id).name);
        return names;
    };
    if (!typed.isEmpty())
        engine.find(book::parseQuery(typed.chopped(1)).terms);
    FUZZ_CHECK(engineFinds() == expected);
    if (!texts.empty()) {
        engine.remove(0);
        engine.find(query.terms);
        engine.add(0, texts[0]);
    }
    FUZZ_CHECK(engineFinds() == expected);

    // Saved and taken back by another engine: the same answer.
    book::engine::Engine loaded([&texts](int id) { return std::string_view(texts[size_t(id)]); });
    FUZZ_CHECK(loaded.load(engine.save()));
    std::vector<QString> again;
    for (int id : loaded.inOrder(loaded.find(query.terms), order))
        again.push_back(index.recipe(id).name);
    FUZZ_CHECK(again == expected);
    return 0;
}
