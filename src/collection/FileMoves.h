#pragma once
// Moving and copying recipe files without ever replacing one. A name already taken in the
// target folder gives way to the next free one (FileNames.h). Within one file system a move is a
// single rename that refuses to replace (renameat2 with RENAME_NOREPLACE). Across file systems,
// and for a copy, the new file is written without a name, put on disk whole, and only then
// linked under its name, which never replaces either; a move removes its source only after that,
// so a crash at any moment leaves one whole copy or two, never none and never a part of one
// under a recipe's name.

#include <QString>

namespace collection {

struct Placed
{
    QString path;  // where the file is now (for a copy: the new file); empty on failure
    int error = 0; // the errno value of the failure, 0 on success
    bool ok() const { return error == 0; }
};

// Moves the file at `from` into `folder` as `name`, or the first free numbered name after it.
// A file moved onto itself (same folder, same name) stays where it is: `path` is `from` then.
Placed moveInto(const QString& from, const QString& folder, const QString& name);

// Copies the file at `from` into `folder` as `name`, or the first free numbered name after it;
// the copy keeps the file's permissions and times.
Placed copyInto(const QString& from, const QString& folder, const QString& name);

// The folder that holds `path`, and its file name.
QString folderOf(const QString& path);
QString fileNameOf(const QString& path);

} // namespace collection
