/*
 * Splits a MasterCook export into recipes and sorts the lines of each into name, categories,
 * source, ingredients and directions. readMasterCook hands isExportLine and parseRecipe to
 * readBlocks; parseRecipe then walks one recipe's lines with a single index that moves only
 * forward, through title, header, table, directions and closing notes. Each stage starts where the
 * one before it stopped, so their order must stay. Servings, times and notes are kept as lines of
 * text ahead of the directions.
 */
#include "interchange/MasterCookReader.h"

#include "interchange/BlockReader.h"
#include "interchange/ImportText.h"

#include <QStringList>

namespace interchange {
namespace {

// Works on raw bytes, since parseRecipe decodes the text only later. A star is required at both
// ends, so a line that merely mentions an export does not begin a new recipe.
bool isExportLine(QByteArrayView line)
{
    const QByteArray t = QByteArray(line.data(), line.size()).trimmed().toLower();
    return t.startsWith('*') && t.endsWith('*') && t.contains("exported from") &&
           t.contains("mastercook");
}

// "0:20" as "20 min", "1:05" as "1 h 5 min"; any other text as it stands.
QString hoursMinutes(const QString& t)
{
    const QStringList parts = t.trimmed().split(QLatin1Char(':'));
    bool hOk = false;
    bool mOk = false;
    const int h = parts.size() == 2 ? parts[0].toInt(&hOk) : 0;
    const int m = parts.size() == 2 ? parts[1].toInt(&mOk) : 0;
    // Text that is not two whole numbers around one colon, such as "overnight" or "90", is kept as
    // written.
    if (!hOk || !mOk)
        return t.trimmed();
    // A time of "0:00" comes back empty, which lets the header loop leave out its "Prep" line.
    if (h == 0 && m == 0)
        return {};
    QStringList out;
    if (h > 0)
        out << QStringLiteral("%1 h").arg(h);
    if (m > 0)
        out << QStringLiteral("%1 min").arg(m);
    return out.join(QLatin1Char(' '));
}

// The value after "Label :" in a header line, up to the next label on the same line.
QString valueAfter(const QString& line, const QString& label, const QString& nextLabel = {})
{
    const qsizetype at = line.indexOf(label, 0, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    // The first colon after the label is the separator, so the one inside a time stays in the
    // value: "Preparation Time :0:20" gives "0:20".
    const qsizetype colon = line.indexOf(QLatin1Char(':'), at + label.size());
    if (colon < 0)
        return {};
    qsizetype end = line.size();
    if (!nextLabel.isEmpty()) {
        // In "Serving Size : 4 Preparation Time :0:20" the value stops before the second label,
        // leaving "4".
        const qsizetype next = line.indexOf(nextLabel, colon, Qt::CaseInsensitive);
        if (next > 0)
            end = next;
    }
    return line.mid(colon + 1, end - colon - 1).trimmed();
}

// Two blanks separate columns while a single one belongs to a name: "Main Dish", four blanks and
// "Soups" give two entries. Trimming removes the blank left over when the gap is an odd number
// wide.
QStringList splitColumns(const QString& text)
{
    QStringList out;
    for (const QString& part : text.split(QStringLiteral("  "), Qt::SkipEmptyParts)) {
        if (!part.trimmed().isEmpty())
            out << part.trimmed();
    }
    return out;
}

bool isTableHeading(const QString& t)
{
    return t.contains(QLatin1String("Amount"), Qt::CaseInsensitive) &&
           t.contains(QLatin1String("Measure"), Qt::CaseInsensitive) &&
           t.contains(QLatin1String("Ingredient"), Qt::CaseInsensitive);
}

// Takes dashes and blanks only, with dashes at least half of the length (rounded down), which fits
// a rule broken into columns.
bool isDashes(const QString& t)
{
    return !t.isEmpty() && t.count(QLatin1Char('-')) >= t.size() / 2 &&
           t.count(QLatin1Char('-')) + t.count(QLatin1Char(' ')) == t.size();
}

// A line of the ingredient table: amount, measure and ingredient in their columns.
QString ingredientOf(const QString& l)
{
    // The columns are characters 0-7, 8-23 and 24 onward. A short line gives empty pieces, which
    // are dropped, so "2", an empty measure and "eggs" become "2 eggs" with one blank.
    QStringList parts;
    for (const QString& p : {l.left(8), l.mid(8, 16), l.mid(24)}) {
        if (!p.trimmed().isEmpty())
            parts << p.trimmed();
    }
    return parts.join(QLatin1Char(' '));
}

BlockParse parseRecipe(const QList<QByteArray>& raw, qint64 line, const ReadLimits& limits)
{
    const QStringList lines = decodeRecipeLines(raw);
    ImportedRecipe out;
    QStringList head;
    QStringList notes;
    QStringList from;
    qsizetype i = 0;
    while (i < lines.size() && lines[i].trimmed().isEmpty())
        ++i;
    if (i < lines.size())
        out.fields.name = lines[i++].trimmed();
    if (out.fields.name.isEmpty())
        return {std::nullopt, QStringLiteral("The recipe at line %1 has no title.").arg(line)};

    // The header, up to the ingredient table.
    bool categories = false;
    // Without a table heading this loop runs to the end, taking all the lines as header text, and
    // the later stages find nothing left to read.
    for (; i < lines.size() && !isTableHeading(lines[i]); ++i) {
        const QString& l = lines[i];
        const QString t = l.trimmed();
        if (t.isEmpty()) {
            // A blank line ends the list of categories; until then, lines without a known label go
            // on with it.
            categories = false;
            continue;
        }
        if (t.startsWith(QLatin1String("Recipe By"), Qt::CaseInsensitive)) {
            const QString by = valueAfter(l, QStringLiteral("Recipe By"));
            if (!by.isEmpty())
                from << by;
        } else if (t.startsWith(QLatin1String("Serving Size"), Qt::CaseInsensitive)) {
            const QString serves =
                valueAfter(l, QStringLiteral("Serving Size"), QStringLiteral("Preparation Time"));
            if (!serves.isEmpty() && serves != u"0")
                head << QStringLiteral("Serves ") + serves;
            const QString prep = hoursMinutes(valueAfter(l, QStringLiteral("Preparation Time")));
            if (!prep.isEmpty())
                head << QStringLiteral("Prep ") + prep;
        } else if (t.startsWith(QLatin1String("Categories"), Qt::CaseInsensitive)) {
            out.categories << splitColumns(valueAfter(l, QStringLiteral("Categories")));
            categories = true;
        } else if (categories) {
            out.categories << splitColumns(t);
        } else {
            notes << t;
        }
    }
    // The table's heading and its line of dashes, then an ingredient a line up to a blank one.
    QStringList ingredients;
    if (i < lines.size())
        ++i;
    if (i < lines.size() && isDashes(lines[i].trimmed()))
        ++i;
    for (; i < lines.size() && !lines[i].trimmed().isEmpty(); ++i)
        ingredients << ingredientOf(lines[i]);

    // The directions, with labelled values among them, up to the line of spaced dashes.
    QStringList paragraphs;
    QString paragraph;
    const auto endParagraph = [&] {
        if (!paragraph.isEmpty())
            paragraphs << paragraph;
        paragraph.clear();
    };
    for (; i < lines.size(); ++i) {
        const QString t = lines[i].trimmed();
        if (t.startsWith(QLatin1String("- - - -")))
            break;
        // A label counts only when the next line opens with a quote, so a direction such as "For
        // the sauce:" stays in its paragraph.
        const bool labelled = t.endsWith(QLatin1Char(':')) && i + 1 < lines.size() &&
                              lines[i + 1].trimmed().startsWith(QLatin1Char('"'));
        if (labelled) {
            endParagraph();
            const QString label = t.chopped(1).trimmed();
            // Moves on to the value's line as well, so that the loop does not read it again as a
            // direction.
            QString value = lines[++i].trimmed();
            // The closing quote is optional. A quoted "1 cake" is 8 characters long and gives the
            // 6 from index 1; with no closing quote, the rest of the line is taken.
            value = value.mid(1, value.endsWith(QLatin1Char('"')) ? value.size() - 2 : -1);
            // Source labels join the "Recipe By" value. "T(Bake)" with the value "0:45" loses its
            // "T(" and ")" and becomes "Bake 45 min". A label matched by none of the tests becomes
            // a note, so its value is kept.
            if (label.compare(QLatin1String("Source"), Qt::CaseInsensitive) == 0 ||
                label.startsWith(QLatin1String("S(Internet"), Qt::CaseInsensitive))
                from << value;
            else if (label.compare(QLatin1String("Yield"), Qt::CaseInsensitive) == 0)
                head << QStringLiteral("Makes ") + value;
            else if (label.startsWith(QLatin1String("Start to Finish"), Qt::CaseInsensitive))
                head << QStringLiteral("Total ") + hoursMinutes(value);
            else if (label.startsWith(QLatin1String("T("), Qt::CaseInsensitive))
                head << label.mid(2, label.size() - 3) + QLatin1Char(' ') + hoursMinutes(value);
            else
                notes << label + QStringLiteral(": ") + value;
            continue;
        }
        if (t.isEmpty())
            endParagraph();
        else
            paragraph = paragraph.isEmpty() ? t : paragraph + QLatin1Char(' ') + t;
    }
    // Keeps a last paragraph that no blank line closed. The loop below begins by stepping over the
    // dashes; if there were none, the index is already at the end and the loop does not run.
    endParagraph();
    // After the dashes: notes, nutrition and ratings.
    for (++i; i < lines.size(); ++i) {
        const QString t = lines[i].trimmed();
        if (t.isEmpty())
            continue;
        if (t.startsWith(QLatin1String("Nutr. Assoc."), Qt::CaseInsensitive))
            continue; // links into MasterCook's own nutrient list, of no use outside it
        if (t.startsWith(QLatin1String("Per Serving"), Qt::CaseInsensitive))
            out.leftOut << QStringLiteral("the nutrition facts");
        else if (t.startsWith(QLatin1String("Ratings"), Qt::CaseInsensitive))
            out.leftOut << QStringLiteral("the ratings");
        else if (t.startsWith(QLatin1String("NOTES"), Qt::CaseInsensitive))
            notes << QStringLiteral("Notes: ") + valueAfter(t, QStringLiteral("NOTES"));
        else
            notes << t;
    }
    // Several lines can start with the same heading, but what was left out is named once.
    out.leftOut.removeDuplicates();

    out.fields.from = from.join(QStringLiteral(", "));
    // Servings, yield and times come first, then the notes, then the directions proper, whatever
    // their order in the export.
    return finishRecipe(std::move(out), ingredients, head + notes + paragraphs, line, limits);
}

} // namespace

// Uses the same test that begins a recipe in readMasterCook, so recognising a file and splitting
// it agree.
bool isMasterCook(QByteArrayView head)
{
    return anyLineBegins(head, isExportLine);
}

ReadSummary readMasterCook(QIODevice& in, const RecipeSink& take, const ReadLimits& limits)
{
    // The second entry is empty because this format has no end line to test for; the next export
    // line begins the next recipe.
    const BlockFormat format{isExportLine,
                             {},
                             parseRecipe,
                             false,
                             QStringLiteral("The file holds no MasterCook recipe.")};
    return readBlocks(in, format, take, limits);
}

} // namespace interchange
