#include "interchange/ImportSource.h"

#include "interchange/MealMasterReader.h"

#include <QFile>
#include <QFileInfo>

namespace interchange {
namespace {

// How much of a file's start tells its format.
constexpr qint64 kHead = 64 * 1024;

} // namespace

Format detectFormat(QByteArrayView head)
{
    if (isMealMaster(head))
        return Format::MealMaster;
    return Format::Unknown;
}

QString notReadText(const QString& fileName)
{
    return QStringLiteral("%1 is not a recipe file Marjolet can import. Marjolet imports "
                          "MealMaster files (.mmf).")
        .arg(fileName);
}

ReadSummary readFile(const QString& path, const RecipeSink& take, const ReadLimits& limits)
{
    ReadSummary summary;
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        summary.failure =
            ReadProblem{QStringLiteral("%1 cannot be read: %2")
                            .arg(name, QFileInfo(path).isDir() ? QStringLiteral("it is a folder")
                                                               : file.errorString())};
        return summary;
    }
    if (file.size() > limits.fileBytes) {
        summary.failure = ReadProblem{
            QStringLiteral(
                "%1 is larger than %2 MB, more than a recipe file holds; it is not read.")
                .arg(name)
                .arg(limits.fileBytes / (1024 * 1024))};
        return summary;
    }
    const QByteArray head = file.peek(kHead);
    switch (detectFormat(head)) {
    case Format::MealMaster:
        summary = readMealMaster(file, take, limits);
        break;
    case Format::Unknown:
        summary.failure = ReadProblem{notReadText(name)};
        break;
    }
    return summary;
}

} // namespace interchange
