/*
 * Runs pdftotext, pdffonts or pdfinfo as a child process and picks lines, font names or a single
 * value out of its output. A failed run fills error and yields empty text, which the callers parse
 * like any other; on success error is left as it was. It must point to a string.
 */
#include "PdfText.h"

#include <QProcess>
#include <QRegularExpression>

namespace {

QString run(const QString& program, const QStringList& args, QString* error)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForStarted(10000)) {
        *error = program + QStringLiteral(": ") + process.errorString();
        return {};
    }
    // A run past 30 seconds, a crash and a nonzero exit code all count as failure, and any output
    // is dropped.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        *error = program + QStringLiteral(" failed: ") +
                 QString::fromLocal8Bit(process.readAllStandardError());
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

QStringList pdfLines(const QString& path, QString* error)
{
    const QString text = run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}, error);
    QStringList lines = text.split(QLatin1Char('\n'));
    // pdftotext ends each page with a form feed.
    for (QString& line : lines)
        line.remove(QLatin1Char('\f'));
    return lines;
}

QStringList pdfFonts(const QString& path, QString* error)
{
    const QString text = run(QStringLiteral("pdffonts"), {path}, error);
    QStringList names;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 2; i < lines.size(); ++i) { // after the heading and its rule
        const QString name = lines[i].section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
        // "ABCDEF+Arial" gives "Arial"; a name without a plus stays whole.
        if (!name.isEmpty())
            names << name.section(QLatin1Char('+'), -1); // without the subset prefix
    }
    return names;
}

int pdfPages(const QString& path, QString* error)
{
    bool ok = false;
    // toInt() gives 0 for empty text, so ok tells a missing value from a number.
    const int pages = pdfInfo(path, QStringLiteral("Pages"), error).toInt(&ok);
    return ok ? pages : -1;
}

QString pdfInfo(const QString& path, const QString& key, QString* error)
{
    const QString text = run(QStringLiteral("pdfinfo"), {path}, error);
    // MultilineOption lets ^ and $ match at every line, and escaping makes the key match
    // literally.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(key) +
                               QStringLiteral(":[ \\t]+(.*)$"),
                           QRegularExpression::MultilineOption)
            .match(text);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}
