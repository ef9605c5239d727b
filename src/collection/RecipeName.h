#pragma once
// The recipe's own name, inside its file, changed as a save changes it: the other fields stay as
// they are, and the file is replaced atomically.

#include <QString>

namespace collection {

// The name a recipe takes from its file's name: the file name without ".txt".
QString recipeNameFor(const QString& fileName);

// Writes `name` into the recipe file at `path`; the old name, or nothing with `error` set (the
// system's text, or why the file is no recipe).
struct NameChange
{
    QString oldName;
    QString error;
    bool ok() const { return error.isEmpty(); }
};
NameChange setRecipeName(const QString& path, const QString& name);

} // namespace collection
