#include "recipe/SaveName.h"

#include <QFile>
#include <QTextBoundaryFinder>
#include <climits>

namespace recipe {
namespace {

const QString kExtension = QStringLiteral(".txt");

// The bytes the file system counts in a name.
qsizetype nameBytes(const QString& name)
{
    return QFile::encodeName(name).size();
}

} // namespace

QString proposedFileName(const QString& recipeName)
{
    if (recipeName.isEmpty())
        return {};
    QString stem = recipeName;
    stem.replace(QLatin1Char('/'), QLatin1Char('-'));
    stem.replace(QChar(0), QLatin1Char('-'));
    stem.replace(QLatin1Char('"'), QLatin1Char('\''));
    if (stem == QLatin1String(".") || stem == QLatin1String(".."))
        stem.fill(QLatin1Char('-'));
    if (stem.startsWith(QLatin1Char('~')))
        stem[0] = QLatin1Char('-');
    if (stem.endsWith(kExtension))
        stem.chop(kExtension.size());

    if (nameBytes(stem + kExtension) > NAME_MAX) {
        // The longest run of whole characters from the start that fits.
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, stem);
        const qsizetype room = NAME_MAX - nameBytes(kExtension);
        qsizetype fits = 0;
        qsizetype bytes = 0;
        for (qsizetype from = 0, to = finder.toNextBoundary(); to > 0;
             from = to, to = finder.toNextBoundary()) {
            bytes += nameBytes(stem.mid(from, to - from));
            if (bytes > room)
                break;
            fits = to;
        }
        stem.truncate(fits);
    }
    return stem + kExtension;
}

} // namespace recipe
