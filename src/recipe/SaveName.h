#pragma once
// The file name the save dialogs propose for a recipe: its name, made safe to accept exactly as
// it is shown.

#include <QString>

namespace recipe {

// The recipe name with what would make it a path, or what the save dialog reads as syntax,
// replaced: "/" and NUL by "-" (a name "../x" would lead out of the folder), '"' by "'" (the
// dialog reads it as quoting a list of names: `Grandma's "Famous" Cookies` would save as
// Famous.txt), a leading "~" by "-" (the dialog reads it as a home folder), and each dot of the
// names "." and ".." by "-" (this folder and the one above).
QString proposedName(QString name);

// The proposed name followed by `extension` (".txt"), or empty for an empty name. A name that
// ends in the extension already gets no second one; one too long for the file system with the
// extension is cut between two characters as a user sees them, never inside one.
QString proposedFileName(const QString& recipeName, const QString& extension);

} // namespace recipe
