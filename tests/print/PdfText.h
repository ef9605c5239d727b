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
