#pragma once
// The recipe file: five fields one after another (date, name, ingredients, directions, recipe
// from), each closed by two NUL bytes, with no header, in Windows-1252. A recipe holding a
// character that Windows-1252 lacks is written in UTF-8 instead, the file beginning with the
// byte-order mark (EF BB BF); every other recipe is written in Windows-1252, so files stay
// interchangeable with those of older versions.
//
// Reading accepts more than writing produces, by the same rules in both forms: a NUL followed by
// another byte does not close a field (both belong to it, and what the window shows stops at the
// first NUL); byte 26 ends the file; the date must close within 49 reads (at most 48 units: a
// character, or a NUL with the character after it; in UTF-8 a character is a code point of one to
// four bytes); the end of the file, or a byte 26, inside a later field ends that field and leaves
// the fields after it empty; bytes after the fifth field are ignored. A file beginning with the
// mark is UTF-8, and bytes in it that are not well-formed UTF-8 make it no recipe at all.

#include "recipe/RecipeFields.h"

#include <QByteArray>
#include <array>
#include <functional>
#include <optional>

namespace recipe {

// The most characters the date can hold and still be read back.
inline constexpr int kDateMostCharacters = 48;

enum class ReadOutcome { Loaded, InvalidFormat };

// Reads recipe bytes from an open file descriptor. A read error raises platform::IoError.
ReadOutcome readRecipe(int fd, RecipeFields& out);
// The same over bytes in memory.
ReadOutcome parseRecipe(const QByteArray& bytes, RecipeFields& out);

// A recipe's five fields (date, name, ingredients, directions, recipe from) as the file holds
// them: each field's bytes up to the two NULs that close it, a NUL that does not close it kept
// with the byte after it, in the file's form.
struct RecipeBytes
{
    bool utf8 = false; // the file began with the byte-order mark
    QByteArray date;
    QByteArray name;
    QByteArray ingredients;
    QByteArray directions;
    QByteArray from;

    // The fields one after another, as the file holds them.
    std::array<const QByteArray*, 5> inFileOrder() const
    {
        return {&date, &name, &ingredients, &directions, &from};
    }
};

// Splits recipe bytes in memory into their fields, by the rules parseRecipe reads them with: it
// loads exactly the files that parseRecipe loads. `out` may be used again and again, keeping the
// room it has.
ReadOutcome splitRecipe(const QByteArray& bytes, RecipeBytes& out);

// What the window shows of a field: the bytes before its first NUL.
QByteArrayView shownBytes(const QByteArray& field);

// The field's text (what shownBytes holds, decoded); none when, in the UTF-8 form, any byte of
// the field is not well-formed.
std::optional<QString> fieldText(const QByteArray& field, bool utf8);

// Hands the bytes of a recipe file for these fields to `sink`, piece by piece, in file order.
void writeRecipeBytes(const RecipeFields& fields, const std::function<void(QByteArrayView)>& sink);

// The bytes the writer puts into a file for these fields.
QByteArray recipeBytes(const RecipeFields& fields);

} // namespace recipe
