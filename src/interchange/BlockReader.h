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
#include <QStringList>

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
    // The lines after the first (its own line included when `keepFirst`), the number of the
    // recipe's first line, and the bounds.
    std::function<BlockParse(const QList<QByteArray>& lines, qint64 line, const ReadLimits&)> parse;
    bool keepFirst = false;
    QString noRecipe; // the failure of a file in which no recipe begins
};

ReadSummary readBlocks(QIODevice& in, const BlockFormat& format, const RecipeSink& take,
                       const ReadLimits& limits);

// A parsed recipe's last step: its ingredient and directions lines joined into the memos (CR
// LF), or the recipe skipped when a field is longer than the bounds allow. `line` is its first.
BlockParse finishRecipe(ImportedRecipe recipe, const QStringList& ingredients,
                        const QStringList& directions, qint64 line, const ReadLimits& limits);

// The first bytes of a file, line by line: whether any line is one `begins` accepts.
bool anyLineBegins(QByteArrayView head, const std::function<bool(QByteArrayView)>& begins);

} // namespace interchange
