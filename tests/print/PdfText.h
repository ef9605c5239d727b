#pragma once
// Reading printed PDF files back with poppler's tools.

#include <QString>
#include <QStringList>

// The text of a PDF file as pdftotext gives it, one entry per line; empty with `error` set when
// the tool fails.
QStringList pdfLines(const QString& path, QString* error);
// The font names pdffonts lists for a PDF file.
QStringList pdfFonts(const QString& path, QString* error);
// The page count pdfinfo gives; -1 on failure.
int pdfPages(const QString& path, QString* error);
// One line of what pdfinfo gives, such as "Title" or "Page size", without the key; empty when
// the file has no such line or the tool fails.
QString pdfInfo(const QString& path, const QString& key, QString* error);
