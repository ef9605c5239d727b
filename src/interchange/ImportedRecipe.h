#pragma once
// A recipe read from another program's file or from a web page, ready to become a recipe file:
// its five fields as a recipe window holds them, what a recipe file could not take over (named
// for the user), and the categories the source filed it under.

#include "recipe/RecipeFields.h"

#include <QString>
#include <QStringList>

namespace interchange {

struct ImportedRecipe
{
    recipe::RecipeFields fields; // memo texts break lines with CR LF
    QStringList leftOut;         // "a picture", "the rating (4 of 5)": shown in the list, not kept
    QStringList categories;      // the source's own, in its order
};

// A whole file or page that could not be read, or one recipe of it that was skipped: the
// sentence the user sees.
struct ReadProblem
{
    QString text;
};

} // namespace interchange

#include <functional>
#include <optional>

namespace interchange {

// Takes each recipe as soon as a reader has it; false stops the reading (the user cancelled).
using RecipeSink = std::function<bool(ImportedRecipe&&)>;

// How a reading went besides the recipes handed out.
struct ReadSummary
{
    QList<ReadProblem> skipped;         // recipes left out, each with the reason
    std::optional<ReadProblem> failure; // the file as a whole could not be read
    bool stopped = false;               // the sink asked to stop
};

} // namespace interchange
