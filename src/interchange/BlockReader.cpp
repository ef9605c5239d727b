/*
 * Splits a stream of lines into recipes and passes each parsed one to a sink. readBlocks() gathers
 * the lines between a beginning and an end, and its finish step either parses them or records why
 * the recipe was skipped; a skipped recipe does not stop the reading, but a sink that returns
 * false does. finishRecipe() joins a parser's lines and checks the field lengths, and
 * anyLineBegins() tests a file's first bytes without a reader.
 */
#include "interchange/BlockReader.h"

#include "interchange/LineReader.h"
#include "platform/IoError.h"

namespace interchange {

bool anyLineBegins(QByteArrayView head, const std::function<bool(QByteArrayView)>& begins)
{
    // CR and LF each end a line, so "A\r\nB" is tested as "A", an empty line and "B"; `begins`
    // must therefore cope with empty input.
    qsizetype from = 0;
    while (from < head.size()) {
        qsizetype end = from;
        while (end < head.size() && head[end] != '\n' && head[end] != '\r')
            ++end;
        if (begins(head.sliced(from, end - from)))
            return true;
        from = end + 1;
    }
    return false;
}

BlockParse finishRecipe(ImportedRecipe recipe, const QStringList& ingredients,
                        const QStringList& directions, qint64 line, const ReadLimits& limits)
{
    const QString crLf = QStringLiteral("\r\n");
    recipe::RecipeFields& f = recipe.fields;
    f.ingredients = ingredients.join(crLf);
    f.directions = directions.join(crLf);
    // The joined text is measured, line ends included: "ab" and "c" make 5 characters. A field of
    // exactly the limit passes.
    if (f.ingredients.size() > limits.fieldChars || f.directions.size() > limits.fieldChars ||
        f.name.size() > limits.fieldChars)
        return {std::nullopt, QStringLiteral("The recipe \"%1\" at line %2 holds a field longer "
                                             "than %3 characters.")
                                  .arg(f.name.left(80))
                                  .arg(line)
                                  .arg(limits.fieldChars)};
    return {std::move(recipe), {}};
}

ReadSummary readBlocks(QIODevice& in, const BlockFormat& format, const RecipeSink& take,
                       const ReadLimits& limits)
{
    ReadSummary summary;
    LineReader lines(in, limits.lineBytes);
    QList<QByteArray> raw;
    QByteArray line;
    bool inside = false;
    bool anyRecipe = false;
    qint64 start = 0;
    qsizetype bytes = 0;
    QString why; // the reason the recipe being read will be skipped

    // Ends the recipe being read; false when the sink asks to stop.
    const auto finish = [&]() -> bool {
        if (!inside)
            return true;
        // Cleared first, so that a later call, such as the one at the end of the input, does not
        // deliver the same recipe twice.
        inside = false;
        if (!why.isEmpty()) {
            summary.skipped << ReadProblem{why};
            raw.clear();
            return true;
        }
        BlockParse parsed = format.parse(raw, start, limits);
        raw.clear();
        if (!parsed.recipe) {
            summary.skipped << ReadProblem{parsed.problem};
            return true;
        }
        return take(std::move(*parsed.recipe));
    };

    try {
        while (lines.next(line)) {
            // Control bytes (a form feed between recipes, a DOS end of file) are no part of
            // any line; they are single bytes in every encoding these files come in.
            line.removeIf([](char c) { return (uchar(c) < 0x20 && c != '\t') || c == 0x7F; });
            // Tested before anything else, so a new recipe is recognised even while the previous
            // one is being skipped for its size.
            if (format.begins(line)) {
                if (!finish()) {
                    summary.stopped = true;
                    return summary;
                }
                inside = anyRecipe = true;
                start = lines.lineNumber();
                bytes = 0;
                why.clear();
                if (format.keepFirst)
                    raw << line;
                continue;
            }
            if (!inside)
                continue;
            if (format.ends && format.ends(line)) {
                if (!finish()) {
                    summary.stopped = true;
                    return summary;
                }
                continue;
            }
            if (!why.isEmpty())
                continue;
            // The added one stands for the line end: lines of 3 and 4 bytes count as 9, and empty
            // lines also use up the limit.
            bytes += line.size() + 1;
            if (lines.cut())
                why = QStringLiteral("The recipe at line %1 has a line longer than %2 bytes.")
                          .arg(start)
                          .arg(limits.lineBytes);
            else if (bytes > limits.recipeBytes)
                why = QStringLiteral("The recipe at line %1 is longer than %2 bytes.")
                          .arg(start)
                          .arg(limits.recipeBytes);
            // Once a reason is set, the gathered lines are dropped and later ones ignored until
            // the recipe ends, where finish() reports it.
            if (why.isEmpty())
                raw << line;
            else
                raw.clear();
        }
        if (!finish())
            summary.stopped = true;
    } catch (const platform::IoError& e) {
        // The recipe being gathered is lost, but those already given to the sink stay delivered.
        summary.failure = ReadProblem{e.text()};
        return summary;
    }
    // A file whose recipes were all skipped is no failure, since at least one began.
    if (!anyRecipe)
        summary.failure = ReadProblem{format.noRecipe};
    return summary;
}

} // namespace interchange
