#pragma once
// Where a file of the book lies, as the file system names it.

#include <QByteArray>

namespace book {

// The file `fileName` of folder `folder` (the folder itself when `fileName` is empty), the
// program directory being `dir`. A folder added from elsewhere is named by its full path; the
// recipes kept anywhere are in the folder "/", each named by its full path without the first "/".
QByteArray filePath(const QByteArray& dir, const QByteArray& folder,
                    const QByteArray& fileName = {});

} // namespace book
