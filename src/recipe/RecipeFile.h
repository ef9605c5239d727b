#pragma once
// The recipe file: five fields one after another (date, name, ingredients, directions, recipe
// from), each closed by two NUL bytes, in Windows-1252, with no header.
//
// Reading accepts more than writing produces: a NUL followed by another byte does not close a
// field (both bytes belong to it, and what the window shows stops at the first NUL); byte 26
// ends the file; the date must close within 49 reads (at most 48 units, a NUL with its following
// byte counting one); the end of the file, or a byte 26, inside a later field ends that field
// and leaves the fields after it empty; bytes after the fifth field are ignored.

#include "recipe/RecipeFields.h"

#include <QByteArray>
#include <functional>

namespace recipe {

enum class ReadOutcome { Loaded, InvalidFormat };

// Reads recipe bytes from an open file descriptor. A read error raises platform::IoError.
ReadOutcome readRecipe(int fd, RecipeFields& out);
// The same over bytes in memory.
ReadOutcome parseRecipe(const QByteArray& bytes, RecipeFields& out);

// Hands the bytes of a recipe file for these fields to `sink`, piece by piece, in file order.
void writeRecipeBytes(const RecipeFields& fields, const std::function<void(QByteArrayView)>& sink);

// The bytes the writer puts into a file for these fields.
QByteArray recipeBytes(const RecipeFields& fields);

} // namespace recipe
