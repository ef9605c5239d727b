#pragma once
// The reading shared by the line-based formats (MealMaster, MasterCook): a file of recipes one
// after another, each from a line that begins one to a line that ends it, the next one's first
// line or the end of the file. Each recipe's lines are collected within the bounds (line and
// recipe size) and handed to the format's own parser; text around the recipes is passed over.

#include "interchange/ImportedRecipe.h"
#include "interchange/ReadLimits.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>

namespace interchange {

// One recipe's parse: the recipe, or why it was skipped.
struct BlockParse
{
    std::optional<ImportedRecipe> recipe;
    QString problem;
};

struct BlockFormat
{
    std::function<bool(QByteArrayView)> begins;
    std::function<bool(QByteArrayView)> ends; // may be empty: recipes end where the next begins
    // The lines after the first (its own line included when `keepFirst`), and the number of the
    // recipe's first line.
    std::function<BlockParse(const QList<QByteArray>& lines, qint64 line)> parse;
    bool keepFirst = false;
    QString noRecipe; // the failure of a file in which no recipe begins
};

ReadSummary readBlocks(QIODevice& in, const BlockFormat& format, const RecipeSink& take,
                       const ReadLimits& limits);

// The first bytes of a file, line by line: whether any line is one `begins` accepts.
bool anyLineBegins(QByteArrayView head, const std::function<bool(QByteArrayView)>& begins);

} // namespace interchange
