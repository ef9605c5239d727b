#pragma once
// Recipes in a web page: the schema.org JSON-LD of its <script type="application/ld+json">
// elements, found by parsing the page as HTML (libgumbo, the parser of the HTML standard), never
// by matching text. The page's own size is bounded before it is parsed.

#include "interchange/ImportedRecipe.h"
#include "interchange/ReadLimits.h"

#include <QByteArrayView>
#include <QString>

namespace interchange {

// Whether these bytes begin like a web page: a doctype or an <html> element, or a <head>, <meta>,
// <script> or comment first, after blanks.
bool isHtml(QByteArrayView head);

// Hands every recipe of the page's JSON-LD to `take`; `address` is where the page came from.
ReadSummary readHtml(QByteArrayView html, const RecipeSink& take, const ReadLimits& limits = {},
                     const QString& address = {});

} // namespace interchange
