#pragma once
// The names the collection gives recipe files: a name the user types must be one that shows as
// what it is and that the folder can hold, and a name already taken is never replaced but gives
// way to the next free one ("Tea.txt", "Tea (2).txt", "Tea (3).txt", ...).

#include <QString>

namespace collection {

// A file name the user may give a recipe: what a category name may be (not empty, not "." or
// "..", no "/", no control character), no character that makes a name show as something it is
// not (the C1 controls, the line and paragraph separators, the bidirectional embeddings,
// overrides and isolates), and not longer than the file system holds (`maxBytes` of its own
// encoding).
bool acceptableFileName(const QString& name, int maxBytes = 255);

// The longest file name the folder's file system holds, in bytes.
int nameLimit(const QString& folder);

// The `n`th name tried for `name`: the name itself for 1, then "Stem (n).ext". A name too long
// for the file system with its number keeps the number and the extension and loses the end of
// its stem, at a character boundary.
QString numberedName(const QString& name, int n, int maxBytes = 255);

} // namespace collection
