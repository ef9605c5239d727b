/*
 * Makes a file name in two passes: characters are replaced first, then the stem is cut, if need
 * be, until it and the extension fit in NAME_MAX bytes.
 */
#include "recipe/SaveName.h"

#include <QFile>
#include <QTextBoundaryFinder>
#include <climits>

namespace recipe {
namespace {

// The bytes the file system counts in a name.
qsizetype nameBytes(const QString& name)
{
    return QFile::encodeName(name).size();
}

} // namespace

QString proposedName(QString name)
{
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    name.replace(QChar(0), QLatin1Char('-'));
    name.replace(QLatin1Char('"'), QLatin1Char('\''));
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        name.fill(QLatin1Char('-'));
    if (name.startsWith(QLatin1Char('~')))
        name[0] = QLatin1Char('-');
    return name;
}

QString proposedFileName(const QString& recipeName, const QString& extension)
{
    if (recipeName.isEmpty())
        return {};
    QString stem = proposedName(recipeName);
    // Taken off here and put back at the return: "Pie.txt" becomes "Pie", then "Pie.txt" again.
    if (stem.endsWith(extension))
        stem.chop(extension.size());
    if (nameBytes(stem + extension) > NAME_MAX) {
        // The longest run of whole characters from the start that fits.
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, stem);
        // Counted in encoded bytes, while `fits` is an index into the UTF-16 string: with NAME_MAX
        // 255 and ".txt", 251 bytes remain, room for 125 two-byte letters.
        const qsizetype room = NAME_MAX - nameBytes(extension);
        qsizetype fits = 0;
        qsizetype bytes = 0;
        // toNextBoundary() gives -1 past the end, which stops the loop.
        for (qsizetype from = 0, to = finder.toNextBoundary(); to > 0;
             from = to, to = finder.toNextBoundary()) {
            bytes += nameBytes(stem.mid(from, to - from));
            if (bytes > room)
                break;
            fits = to;
        }
        stem.truncate(fits);
    }
    return stem + extension;
}

} // namespace recipe
