#include "collection/FileNames.h"

#include "category/CategoryFs.h"

#include <QFile>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <unistd.h>

namespace collection {
namespace {

// Characters that let a name show as something it is not, or break it across lines.
bool misleading(char32_t c)
{
    return (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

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
    if (!category::acceptableName(name))
        return false;
    const QList<uint> codePoints = name.toUcs4();
    if (std::any_of(codePoints.begin(), codePoints.end(),
                    [](uint c) { return misleading(char32_t(c)); }))
        return false;
    return encodedSize(name) <= maxBytes;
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
