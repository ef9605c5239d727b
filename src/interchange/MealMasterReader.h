#pragma once
// MealMaster files: any number of recipes, each from a header line naming Meal-Master (beginning
// "MMMMM" or "-----") to its end line ("MMMMM" or "-----" alone), between them the title, the
// categories, the servings or yield, the ingredients (in one column or two, amount, unit and text
// in fixed columns, a line beginning "-" going on with the ingredient before it, section headings
// as lines of dashes around a word) and the directions. Read a line at a time; each recipe's
// text is taken as UTF-8, code page 437 or Windows-1252, whichever it reads as.

#include "interchange/ImportedRecipe.h"
#include "interchange/ReadLimits.h"

#include <QByteArrayView>
#include <QIODevice>

namespace interchange {

// Whether the start of a file holds a MealMaster recipe header.
bool isMealMaster(QByteArrayView head);

// Hands every recipe of the file to `take`, in order. A recipe that breaks a bound, or has no
// title, is skipped and named in the summary; the rest are read.
ReadSummary readMealMaster(QIODevice& in, const RecipeSink& take, const ReadLimits& limits = {});

} // namespace interchange
