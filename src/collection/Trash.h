#pragma once
// The desktop's trash, as the freedesktop trash standard keeps it (QFile::moveToTrash): the file
// goes to the trash's "files" folder and a .trashinfo beside it in "info" says where it came from
// and when, so the file manager's Restore brings it back.

#include "collection/FileMoves.h"

#include <QString>

namespace collection {

struct Trashed
{
    QString inTrash;      // where the file now is, on success
    int error = 0;        // the errno value of a failure other than having no trash
    bool noTrash = false; // no trash can be had for this file (another file system without one)
    bool ok() const { return error == 0 && !noTrash; }
};

Trashed moveToTrash(const QString& path);

// The .trashinfo file that belongs to a file in the trash.
QString trashInfoOf(const QString& inTrash);

// Takes a file out of the trash to `original` (the next free name there when it is taken) and
// removes its .trashinfo.
Placed restoreFromTrash(const QString& inTrash, const QString& original);

// Removes the file for good: 0, or the errno value.
int deleteForGood(const QString& path);

} // namespace collection
