#pragma once
// MealMaster, the text format that recipe programs have exchanged since DOS: one file holds any
// number of recipes, each from a header line naming Meal-Master to a line "-----", in UTF-8 with
// CR LF line breaks. A recipe is written as:
//
//   ---------- Meal-Master recipe exported by Marjolet
//
//         Title: Pancakes
//    Categories: Breakfast            (the recipe's category; empty when it has none)
//                                     (no servings line: a recipe file keeps none)
//
//              2 eggs                 (each line of the ingredients from column 12, amount and
//              1 cup flour             unit left blank; a long one goes on in lines "-...")
//
//     Whisk everything.               (each line of the directions a paragraph of its own,
//                                      wrapped at 79 columns)
//     Source: old cookbook            (where it came from, and its date, as closing paragraphs)
//
//     Date: 1 May 2001
//
//   -----
//
// What the format cannot hold: blank lines of the ingredients and directions, blanks at either
// end of a line, and an ingredient line that begins with "-" (it reads as going on with the one
// before). A line that would end the recipe early ("-----" or "MMMMM" alone) gets one more of its
// character. A recipe without a name is titled "Untitled", since a title is what begins one.

#include "interchange/ExportRecipe.h"

#include <QByteArray>

namespace interchange {

// One recipe's bytes, header to closing line, ending with a blank line.
QByteArray mealMasterRecipe(const ExportRecipe& recipe);
// The same text, added to `out`.
void appendMealMasterRecipe(QString& out, const ExportRecipe& recipe);

} // namespace interchange
