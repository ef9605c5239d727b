/*
 * Joins names into a path as plain bytes, without consulting the disk or tidying slashes.
 */
#include "book/FilePath.h"

namespace book {

QByteArray filePath(const QByteArray& dir, const QByteArray& folder, const QByteArray& fileName)
{
    // Must precede the next test, which would turn "home/a" into "//home/a".
    if (folder == "/")
        return '/' + fileName;
    if (folder.startsWith('/'))
        return fileName.isEmpty() ? folder : folder + '/' + fileName;
    QByteArray path = dir;
    if (!folder.isEmpty())
        path += '/' + folder;
    if (!fileName.isEmpty())
        path += '/' + fileName;
    return path;
}

} // namespace book
