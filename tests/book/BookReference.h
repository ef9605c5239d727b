#pragma once
// The plainest search that follows the book's rules, to hold the book's own search against:
// every field folded one code point at a time straight from ICU, blanks collapsed afterwards,
// each term looked for in each field with std::string::find, then sorted by name as the
// category manager sorts.

#include "book/Fold.h"
#include "book/Query.h"
#include "category/CategoryOrder.h"
#include "recipe/RecipeFile.h"

#include <QStringList>
#include <algorithm>
#include <string>
#include <vector>

namespace reference {

inline std::string fold(const QString& text)
{
    std::string plain;
    for (char32_t c : text.toUcs4())
        plain += book::foldCodePoint(c);
    std::string out;
    for (char ch : plain) {
        if (ch == ' ' && !out.empty() && out.back() == ' ')
            continue;
        out += ch;
    }
    return out;
}

inline bool holds(const recipe::RecipeFields& r, const std::string& term, bool nameOnly)
{
    if (fold(r.name).find(term) != std::string::npos)
        return true;
    if (nameOnly)
        return false;
    for (const QString* field : {&r.date, &r.ingredients, &r.directions, &r.from}) {
        if (fold(*field).find(term) != std::string::npos)
            return true;
    }
    return false;
}

struct Book
{
    std::vector<recipe::RecipeFields> recipes;
    std::vector<QString> category; // of each recipe
};

// The names found for `typed` in `category` (empty: all), name matches first.
inline QStringList search(const Book& book, const QString& typed, const QString& category = {})
{
    const book::Query q = book::parseQuery(typed);
    std::vector<int> names, others;
    for (int i = 0; i < int(book.recipes.size()); ++i) {
        if (!category.isEmpty() && book.category[i] != category)
            continue;
        const auto all = [&](bool nameOnly) {
            return std::all_of(q.terms.begin(), q.terms.end(), [&](const std::string& t) {
                return holds(book.recipes[i], t, nameOnly);
            });
        };
        if (all(true))
            names.push_back(i);
        else if (all(false))
            others.push_back(i);
    }
    const category::CategoryOrder order;
    const auto byName = [&](int a, int b) {
        return order.less(book.recipes[a].name, book.recipes[b].name);
    };
    std::stable_sort(names.begin(), names.end(), byName);
    std::stable_sort(others.begin(), others.end(), byName);
    QStringList out;
    for (const auto* group : {&names, &others}) {
        for (int i : *group)
            out << book.recipes[i].name;
    }
    return out;
}

} // namespace reference
