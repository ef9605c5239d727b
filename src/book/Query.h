#pragma once
// What the user types into the book's search field, and whether a recipe matches it.
//
// Words are separated by blanks; each must occur somewhere in the recipe, inside a longer word
// too ("coco" finds "coconut"). Text between double quotes is a phrase that must occur as
// written, blanks included (any run of blanks and line breaks counts as one); a quote left open
// runs to the end, so a phrase narrows as it is typed. Case and accents are ignored: words,
// phrases and recipes are compared folded.

#include "recipe/RecipeFields.h"
#include "recipe/RecipeFile.h"

#include <QStringView>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace book {

struct Query
{
    std::vector<std::string> terms; // folded, none empty, each once, longest first

    bool empty() const { return terms.empty(); }
};

Query parseQuery(QStringView typed);

// Whether every term occurs in `text` (folded text).
bool matchesAll(const Query& query, std::string_view text);

// The folded text of a recipe: its five fields (name first) each followed by a NUL, so that no
// term, which holds no NUL, matches across two fields.
struct FoldedRecipe
{
    std::string_view text;
    size_t nameEnd = 0; // the name is text[0, nameEnd)
    // What holds the bytes of `text`: a string of its own, or the index file on disk mapped.
    std::shared_ptr<const void> keep;
};

FoldedRecipe foldRecipe(const recipe::RecipeFields& fields);

// The same, straight from the bytes of a recipe file that splitRecipe loaded: what each field
// shows, folded without being decoded first.
FoldedRecipe foldRecipe(const recipe::RecipeBytes& file);

} // namespace book
