#pragma once
// The recipe as it stood in its window when the user chose to e-mail it, and the message text
// made of it (or of a text of the program's own, such as the shopping list) and the user's note.

#include "recipe/RecipeFields.h"

#include <QString>

namespace mail {

// The snapshot is a recipe value: the main window owns one, fills it from the active recipe
// window's visible fields (unsaved edits included) and then shows the mail dialog, which reads
// it when the user sends.
using MailSnapshot = recipe::RecipeFields;

// The note, then "Recipe from Marjolet", the name with its date and source, the ingredients and
// the directions, joined with CR LF; no line break after the directions.
QString recipeMessageText(const QString& note, const MailSnapshot& recipe);

// The note, then the text, joined with CR LF. The text's own last line break is left off: the
// end of data that follows the body on the wire ends that line, and the mail arrives with the
// text's bytes, not with an empty line after them.
QString textMessageText(const QString& note, const QString& text);

} // namespace mail
