#include "book/Query.h"

#include "book/Fold.h"
#include "book/TextBlocks.h"

#include <algorithm>
#include <cstring>

namespace book {
namespace {

void addTerm(Query& q, std::string term)
{
    while (!term.empty() && term.back() == ' ')
        term.pop_back();
    const size_t start = term.find_first_not_of(' ');
    if (start == std::string::npos)
        return;
    term.erase(0, start);
    if (std::find(q.terms.begin(), q.terms.end(), term) == q.terms.end())
        q.terms.push_back(std::move(term));
}

} // namespace

Query parseQuery(QStringView typed)
{
    Query q;
    qsizetype i = 0;
    const qsizetype n = typed.size();
    while (i < n) {
        const QChar c = typed[i];
        if (c == QLatin1Char('"')) {
            const qsizetype close = typed.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype end = close < 0 ? n : close;
            addTerm(q, folded(typed.mid(i + 1, end - i - 1)));
            i = close < 0 ? n : close + 1;
            continue;
        }
        if (c.isSpace()) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < n && !typed[end].isSpace() && typed[end] != QLatin1Char('"'))
            ++end;
        addTerm(q, folded(typed.mid(i, end - i)));
        i = end;
    }
    // A longer term is the likelier to fail, and a failing term ends the test of a recipe.
    std::stable_sort(
        q.terms.begin(), q.terms.end(),
        [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    return q;
}

bool matchesAll(const Query& query, std::string_view text)
{
    for (const std::string& term : query.terms) {
        if (!::memmem(text.data(), text.size(), term.data(), term.size()))
            return false;
    }
    return true;
}

namespace {

// The folding of five fields, name first, each followed by a NUL; `fold(out, field)` appends
// one field's folding.
template <typename Field, typename Fold>
FoldedRecipe foldFields(const Field& name, std::initializer_list<const Field*> rest, Fold fold)
{
    // Folded into room each thread keeps, then copied once beside the other texts the thread
    // made: the text is kept until the index on disk holds it.
    thread_local std::string scratch;
    scratch.clear();
    fold(scratch, name);
    FoldedRecipe r;
    r.nameEnd = scratch.size();
    scratch += '\0';
    for (const Field* field : rest) {
        fold(scratch, *field);
        scratch += '\0';
    }
    PlacedText placed = placeText(scratch);
    r.text = placed.text;
    r.keep = std::move(placed.keep);
    return r;
}

} // namespace

FoldedRecipe foldRecipe(const recipe::RecipeFields& f)
{
    return foldFields(f.name, {&f.date, &f.ingredients, &f.directions, &f.from},
                      [](std::string& out, const QString& field) { appendFolded(out, field); });
}

FoldedRecipe foldRecipe(const recipe::RecipeBytes& file)
{
    return foldFields(file.name, {&file.date, &file.ingredients, &file.directions, &file.from},
                      [&file](std::string& out, const QByteArray& field) {
                          appendFolded(out, recipe::shownBytes(field), file.utf8);
                      });
}

} // namespace book
