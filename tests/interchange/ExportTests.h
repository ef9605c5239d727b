/*
 * Builds two sample recipes for the export tests and reads an exported PDF back into lists that
 * can be compared. pancakes() fills each field and the category; tea() leaves date, source and
 * category empty, which covers missing values. viewOf() runs pdftohtml and picks links and first
 * lines out of its XML, leaving both lists empty when it fails.
 */
#pragma once
// What the export tests share: sample recipes and reading exported PDF files back.

#include "interchange/ExportRecipe.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace exporttests {

inline interchange::ExportRecipe pancakes()
{
    return {.fields = {.date = QStringLiteral("1 May 2001"),
                       .name = QStringLiteral("Pancakes"),
                       .ingredients = QStringLiteral("2 eggs\r\n1 cup flour\r\nmilk"),
                       .directions = QStringLiteral("Whisk everything.\r\nFry in butter."),
                       .from = QStringLiteral("old cookbook")},
            .category = QStringLiteral("Breakfast")};
}

inline interchange::ExportRecipe tea()
{
    return {.fields = {.name = QStringLiteral("Tea"),
                       .ingredients = QStringLiteral("Water\r\nMint"),
                       .directions = QStringLiteral("Boil")}};
}

// The links of a PDF as poppler's pdftohtml sees them: "TEXT -> PAGE", page by page, and each
// page's first line of text, in order.
struct PdfView
{
    QStringList links;
    QStringList firstLines;
    QString error;
};

inline PdfView viewOf(const QString& pdf)
{
    PdfView view;
    QProcess process;
    process.start(QStringLiteral("pdftohtml"), {QStringLiteral("-xml"), QStringLiteral("-stdout"),
                                                QStringLiteral("-i"), QStringLiteral("-q"), pdf});
    // A program that cannot be started also ends up here, since waitForFinished() then returns
    // false.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        view.error = QStringLiteral("pdftohtml failed: ") +
                     QString::fromLocal8Bit(process.readAllStandardError());
        return view;
    }
    const QString xml = QString::fromUtf8(process.readAllStandardOutput());
    // The number after # is the target page, so an href of book.html#3 around Tea gives "Tea ->
    // 3".
    static const QRegularExpression link(QStringLiteral("<a href=\"[^\"#]*#(\\d+)\">([^<]*)</a>"));
    for (const auto& m : link.globalMatch(xml))
        view.links << m.captured(2) + QStringLiteral(" -> ") + m.captured(1);
    // Font declarations may stand between the page tag and its first text, so the pattern steps
    // over them.
    static const QRegularExpression page(QStringLiteral(
        "<page number=\"\\d+\"[^>]*>\\s*(?:<fontspec[^>]*>\\s*)*<text[^>]*>(.*?)</text>"));
    // Bold text carries inner tags, which are stripped to leave plain words.
    for (const auto& m : page.globalMatch(xml))
        view.firstLines << m.captured(1).remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    return view;
}

} // namespace exporttests
