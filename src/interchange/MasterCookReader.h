#pragma once
// MasterCook's text export (.mxp): recipes one after another, each beginning with a line
// "* Exported from MasterCook *", then the title, the "Recipe By", "Serving Size", "Preparation
// Time" and "Categories" lines, the ingredient table under its "Amount  Measure  Ingredient"
// heading and line of dashes (amount, measure and ingredient in fixed columns, " -- " before the
// preparation), the directions, and after them labelled values ("Source:", "Yield:", ...) and
// notes. Read a line at a time, in the encoding each recipe reads as.

#include "interchange/ImportedRecipe.h"
#include "interchange/ReadLimits.h"

#include <QByteArrayView>
#include <QIODevice>

namespace interchange {

// Whether the start of a file holds a MasterCook export line.
bool isMasterCook(QByteArrayView head);

ReadSummary readMasterCook(QIODevice& in, const RecipeSink& take, const ReadLimits& limits = {});

} // namespace interchange
