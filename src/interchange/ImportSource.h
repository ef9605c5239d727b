#pragma once
// A file to import: which of the formats it is, found from what it holds (the name plays no part,
// so a renamed file still reads), and its recipes read with that format's reader, within the
// bounds of ReadLimits. A file that is none of them is refused with a sentence naming the
// formats that are read.

#include "interchange/ImportedRecipe.h"
#include "interchange/ReadLimits.h"

#include <QByteArrayView>
#include <QString>

namespace interchange {

enum class Format { Unknown, MealMaster, MasterCook, JsonLd, Html, Gourmet, KRecipes };

// The format of a file that begins with these bytes.
Format detectFormat(QByteArrayView head);

// The sentence for a file that is none of the formats read.
QString notReadText(const QString& fileName);

// Reads every recipe of the file at `path`, handing each to `take`. A file that cannot be
// opened, is larger than the bound or is no format read gives the summary's failure, which
// names the file.
ReadSummary readFile(const QString& path, const RecipeSink& take, const ReadLimits& limits = {});

// Reads a page fetched from `address`: JSON-LD, or a web page holding it.
ReadSummary readPage(const QByteArray& page, const QString& address, const RecipeSink& take,
                     const ReadLimits& limits = {});

} // namespace interchange
