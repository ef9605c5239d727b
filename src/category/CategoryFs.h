#pragma once
// Categories on disk: the subdirectories of the program directory. Names are bytes in the file
// system's own encoding; a row keeps them so that a name the locale cannot decode still renames
// and removes the right folder.

#include <QByteArray>
#include <QString>
#include <vector>

namespace category {

struct Category
{
    QByteArray fileName; // as the file system holds it
    QString name;        // as the list shows it
    qint64 count = -1;   // entries directly inside; -1 when they cannot be listed
};

// Every subdirectory of `dir` other than "." and "..", hidden ones included, with the number of
// entries each holds (files and folders, hidden ones included, without "." and ".."). A symbolic
// link to a folder counts as a category. IoError when `dir` itself cannot be listed. Without
// `counted`, the entries are not counted (count stays -1): a caller that lists them itself
// need not read every folder twice.
std::vector<Category> listCategories(const QByteArray& dir, bool counted = true);

// The number of entries directly inside `path`, or -1 when it cannot be listed.
qint64 countEntries(const QByteArray& path);

// A typed name that may become a folder of the program directory: not empty, not "." or "..",
// no "/" (which would leave the program directory), and no control character: nothing below 32
// (NUL, tab, line breaks, escape) and not 127.
bool acceptableName(const QString& name);

// These return 0 on success, otherwise the errno value.
int makeDirectory(const QByteArray& path);
// Renames without ever replacing what is already at `to`, a folder empty or not included.
int renameNoReplace(const QByteArray& from, const QByteArray& to);
// Removes an empty folder.
int removeDirectory(const QByteArray& path);

} // namespace category
