#pragma once
// The file name the save dialog proposes for a recipe: its name with ".txt", written exactly as
// shown when the user accepts it.

#include <QString>

namespace recipe {

// The recipe name as a file name ending in ".txt", or empty for an empty name. What would make
// it a path or what the dialog reads as syntax is replaced: "/" and NUL by "-" (a name "../x"
// would lead out of the folder), '"' by "'" (the dialog reads it as quoting a list of names), a
// leading "~" by "-" (the dialog reads it as a home folder), and each dot of the names "." and
// ".." by "-" (this folder and the one above). A name that ends in ".txt" already gets no
// second one; one too long for the file system with ".txt" is cut between two characters as a
// user sees them, never inside one.
QString proposedFileName(const QString& recipeName);

} // namespace recipe
