#include "book/Query.h"

#include "book/Fold.h"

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

FoldedRecipe foldRecipe(QStringView name, QStringView date, QStringView ingredients,
                        QStringView directions, QStringView from)
{
    FoldedRecipe r;
    r.text.reserve(
        size_t(name.size() + date.size() + ingredients.size() + directions.size() + from.size()) +
        5);
    appendFolded(r.text, name);
    r.nameEnd = r.text.size();
    r.text += '\0';
    for (QStringView field : {date, ingredients, directions, from}) {
        appendFolded(r.text, field);
        r.text += '\0';
    }
    r.text.shrink_to_fit(); // kept for the life of the book: no room to spare
    return r;
}

} // namespace book
