/*
 * Finds out from the bytes what a source holds, passes it to the reader for that format, and puts
 * whatever ends the reading into one sentence that names the source. readFile goes from cheap
 * checks to costly ones: the path, the size, the format from the file's first 64 KB, and then the
 * reader, which hands recipes to the sink as it goes. readPage asks only whether the page is JSON.
 * Both return the reader's summary, so recipes skipped and a stop by the sink reach the caller
 * unchanged.
 */
#include "interchange/ImportSource.h"

#include "interchange/HtmlReader.h"
#include "interchange/JsonLdReader.h"
#include "interchange/MasterCookReader.h"
#include "interchange/MealMasterReader.h"
#include "interchange/XmlRecipeReader.h"

#include <QFile>
#include <QFileInfo>

namespace interchange {
namespace {

// How much of a file's start tells its format.
constexpr qint64 kHead = 64 * 1024;

QString tooLarge(const QString& name, qint64 bound)
{
    // Whole megabytes, rounded down: a bound of 1,572,864 bytes is shown as 1 MB.
    return QStringLiteral("%1 is larger than %2 MB, more than a recipe file holds; it is not read.")
        .arg(name)
        .arg(bound / (1024 * 1024));
}

} // namespace

// The first test to accept the bytes wins, so the order settles content that more than one test
// would accept.
Format detectFormat(QByteArrayView head)
{
    if (isJson(head))
        return Format::JsonLd;
    switch (xmlFormatOf(head)) {
    case XmlFormat::Gourmet:
        return Format::Gourmet;
    case XmlFormat::KRecipes:
        return Format::KRecipes;
    case XmlFormat::None:
        break;
    }
    if (isHtml(head))
        return Format::Html;
    if (isMealMaster(head))
        return Format::MealMaster;
    if (isMasterCook(head))
        return Format::MasterCook;
    return Format::Unknown;
}

QString notReadText(const QString& fileName)
{
    return QStringLiteral("%1 is not a recipe file Marjolet can import. Marjolet imports "
                          "MealMaster files (.mmf), MasterCook text exports (.mxp), schema.org "
                          "recipes in JSON-LD (.json) or in web pages (.html), Gourmet XML "
                          "(.grmt) and KRecipes XML (.kreml).")
        .arg(fileName);
}

ReadSummary readFile(const QString& path, const RecipeSink& take, const ReadLimits& limits)
{
    ReadSummary summary;
    const QFileInfo info(path);
    const QString name = info.fileName();
    QFile file(path);
    // A folder or a missing path ends the condition before open() is tried, so the file's
    // errorString() is used only when a real file failed to open.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        summary.failure =
            ReadProblem{QStringLiteral("%1 cannot be read: %2")
                            .arg(name, info.isDir()     ? QStringLiteral("it is a folder")
                                       : !info.exists() ? QStringLiteral("there is no such file")
                                       : info.isFile()  ? file.errorString()
                                                        : QStringLiteral("it is not a file"))};
        return summary;
    }
    if (file.size() > limits.fileBytes) {
        summary.failure = ReadProblem{tooLarge(name, limits.fileBytes)};
        return summary;
    }
    // peek() leaves the position at the start, so the reader chosen below still gets the file from
    // its first byte.
    const Format format = detectFormat(file.peek(kHead));
    // These two are parsed from one buffer in memory, so they must also keep to documentBytes; the
    // other readers work from the open file.
    const bool whole = format == Format::JsonLd || format == Format::Html;
    if (whole && file.size() > limits.documentBytes) {
        summary.failure = ReadProblem{tooLarge(name, limits.documentBytes)};
        return summary;
    }
    switch (format) {
    case Format::MealMaster:
        summary = readMealMaster(file, take, limits);
        break;
    case Format::MasterCook:
        summary = readMasterCook(file, take, limits);
        break;
    case Format::Gourmet:
        summary = readXmlRecipes(file, XmlFormat::Gourmet, take, limits);
        break;
    case Format::KRecipes:
        summary = readXmlRecipes(file, XmlFormat::KRecipes, take, limits);
        break;
    case Format::JsonLd:
    case Format::Html: {
        const QByteArray all = file.readAll();
        // readAll() returns what it got before an error, so the error is looked at first;
        // otherwise a half-read file would be parsed as if it were whole.
        if (file.error() != QFileDevice::NoError)
            summary.failure = ReadProblem{file.errorString()};
        else if (format == Format::JsonLd)
            summary = readJsonLd(all, take, limits);
        else
            summary = readHtml(all, take, limits);
        break;
    }
    // Returns at once because this sentence already names the file; the step after the switch
    // would name it twice.
    case Format::Unknown:
        summary.failure = ReadProblem{notReadText(name)};
        return summary;
    }
    if (summary.failure)
        summary.failure->text = name + QStringLiteral(": ") + summary.failure->text;
    return summary;
}

ReadSummary readPage(const QByteArray& page, const QString& address, const RecipeSink& take,
                     const ReadLimits& limits)
{
    // Whatever is not JSON goes to the HTML reader, so a page is never refused as an unknown
    // format here.
    ReadSummary summary = isJson(page) ? readJsonLd(page, take, limits, address)
                                       : readHtml(page, take, limits, address);
    if (summary.failure)
        summary.failure->text = address + QStringLiteral(": ") + summary.failure->text;
    return summary;
}

} // namespace interchange
