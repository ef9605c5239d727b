#pragma once
// The shopping list kept between runs, in shopping.ini beside mjl.ini: the recipes added (each
// name and its ingredient lines) and what is ticked as bought. Read and written like the other
// settings files: through the program's text codec, the small-file reader and an atomic save.

#include "kitchen/ShoppingList.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace kitchen {

struct ShoppingState
{
    std::vector<ListedRecipe> recipes;
    QStringList bought; // the keys of the lines ticked
    bool operator==(const ShoppingState&) const = default;
};

QString shoppingFilePath(const QString& programDir);
// A missing, unreadable or malformed file is an empty list.
ShoppingState readShoppingFile(const QString& path);
// Raises platform::IoError with the system's text; the old file is kept then.
void writeShoppingFile(const QString& path, const ShoppingState& state);

} // namespace kitchen
