#pragma once
// The shopping list: the ingredient lines of the recipes chosen, the same ingredient merged
// where its units agree or convert (2 onions and 1 onion are 3 onions; 200 g and 0.5 kg of
// butter are 700 g), everything else kept as its own line, each line naming the recipes it
// comes from, and ticks for what is bought.

#include "kitchen/Amount.h"
#include "kitchen/Units.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace kitchen {

// One recipe's contribution: its name and its Ingredients text (CR LF).
struct ListedRecipe
{
    QString name;
    QString ingredients;
    bool operator==(const ListedRecipe&) const = default;
};

struct ShoppingLine
{
    QString text; // "700 g butter", or the ingredient line as written
    QString key;  // what a tick is kept by
    // The recipes it comes from, in the order they were added, by their places in the list's
    // recipe names.
    std::vector<quint32> recipes;
};

struct ShoppingList
{
    // In the order their ingredients first appear; lines with no ingredient (blank lines,
    // headings ending in ":") are left out.
    std::vector<ShoppingLine> lines;
    QStringList recipeNames; // each name once, in the order first added

    // The recipes a line comes from as the list shows them: "Soup, Cake".
    QString recipesOf(const ShoppingLine& line) const;
};

ShoppingList shoppingLines(const std::vector<ListedRecipe>& recipes);

// The list as plain text, one line each, "[x] " before what is bought.
QString shoppingText(const ShoppingList& list, const QStringList& bought);

} // namespace kitchen
