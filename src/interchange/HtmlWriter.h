#pragma once
// One web page of recipes: a contents list linking to each recipe, then each recipe with its
// name, date, where it came from, its ingredients as a list and its directions a paragraph per
// line. Every text is escaped, so a recipe holding "<" or "&" shows as written. The page also
// carries the recipes as schema.org JSON-LD, which programs that take in web pages read.

#include "interchange/ExportRecipe.h"

#include <QByteArray>

namespace interchange {

// The page, in UTF-8.
QByteArray htmlPage(const QList<ExportRecipe>& recipes);

} // namespace interchange
