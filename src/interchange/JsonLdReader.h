#pragma once
// Recipes as schema.org describes them, in JSON-LD: a .json file, or the JSON of a web page's
// <script type="application/ld+json">. Every object typed Recipe is read, wherever it stands
// (alone, in a list, in an "@graph", inside another object), down to a bounded depth; its
// instructions may be one string, a list of strings, HowToStep objects or HowToSections of them.

#include "interchange/ImportedRecipe.h"
#include "interchange/ReadLimits.h"

#include <QByteArrayView>
#include <QString>

namespace interchange {

// Whether these bytes begin like JSON ({ or [ after blanks).
bool isJson(QByteArrayView head);

// Hands every recipe of the JSON to `take`; `address`, when known, is where the page came from
// and becomes the recipe's "recipe from" when the recipe names no author. Malformed JSON, or JSON
// without a recipe, gives the summary's failure.
ReadSummary readJsonLd(QByteArrayView json, const RecipeSink& take, const ReadLimits& limits = {},
                       const QString& address = {});

} // namespace interchange
