#pragma once
// The file name the save dialog proposes for a recipe: its name, made safe to accept as it
// stands. The caller adds the extension.

#include <QString>

namespace recipe {

// A recipe name proposed as a file name must not lead out of the folder, and accepting it must
// write exactly the name shown: the save dialog reads a double quote as quoting a list of names
// (`Grandma's "Famous" Cookies` would save as Famous.txt), so it becomes a single quote.
QString proposedName(QString name);

} // namespace recipe
