#include "collection/FileNames.h"

#include "category/CategoryFs.h"

#include <QFile>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <unistd.h>

namespace collection {
namespace {

int encodedSize(const QString& name)
{
    return int(QFile::encodeName(name).size());
}

// `text` cut at the last character boundary that keeps it within `maxBytes`.
QString cutToFit(const QString& text, int maxBytes)
{
    if (maxBytes <= 0)
        return {};
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype fits = 0;
    for (qsizetype at = graphemes.toNextBoundary(); at > 0; at = graphemes.toNextBoundary()) {
        if (encodedSize(text.left(at)) > maxBytes)
            break;
        fits = at;
    }
    return text.left(fits);
}

} // namespace

bool acceptableFileName(const QString& name, int maxBytes)
{
    // The category rule refuses control characters and those that let a name show as something
    // it is not (platform::disguisesText); a file name must fit the file system as well.
    return category::acceptableName(name) && encodedSize(name) <= maxBytes;
}

int nameLimit(const QString& folder)
{
    const long limit = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    return limit > 0 ? int(std::min(limit, 4096L)) : 255;
}

QString numberedName(const QString& name, int n, int maxBytes)
{
    if (n <= 1)
        return name;
    // The extension is what follows the last dot, unless the dot begins the name.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    const QString number = QStringLiteral(" (%1)").arg(n);
    const int room = maxBytes - encodedSize(number + extension);
    return cutToFit(stem, room) + number + extension;
}

} // namespace collection
