/*
 * Splits a MealMaster file into recipes and tells ingredients from directions by the columns their
 * text stands in. readMealMaster gives readBlocks the tests for header and end lines and
 * parseRecipe for the lines between. parseRecipe reads the labelled lines first, then tries each
 * line as ingredients through ingredientLine, gathering them in a Block, until one does not fit.
 * From there on the rest is directions, and there is no way back to ingredients.
 */
#include "interchange/MealMasterReader.h"

#include "interchange/BlockReader.h"
#include "interchange/ImportText.h"

#include <QStringList>

namespace interchange {
namespace {

// The marker must stand at the very start of the line, in capitals if it is letters; an indented
// one does not count.
bool startsMarker(QByteArrayView line)
{
    return line.startsWith("MMMMM") || line.startsWith("-----");
}

bool isHeader(QByteArrayView line)
{
    if (!startsMarker(line))
        return false;
    return QByteArray(line.data(), line.size()).toLower().contains("meal-master");
}

// Exactly five characters once trimmed: "-----" ends a recipe, while "------" or a section heading
// does not.
bool isEnd(QByteArrayView line)
{
    const QByteArrayView t = line.trimmed();
    return t == "MMMMM" || t == "-----";
}

// The text of a section heading ("MMMMM-----SAUCE-----", "-----SAUCE-----"), or none for a line
// that is not one. A line of dashes alone is a heading without text.
std::optional<QString> heading(const QString& line)
{
    if (!line.startsWith(QLatin1String("MMMMM")) && !line.startsWith(QLatin1String("-----")))
        return std::nullopt;
    qsizetype b = 0;
    while (b < line.size() && (line[b] == u'M' || line[b] == u'-'))
        ++b;
    // Stopping at b keeps the length from going below zero on a line of markers alone. For
    // "MMMMM-----SAUCE-----" b is 10 and e goes from 20 back to 15, leaving "SAUCE".
    qsizetype e = line.size();
    while (e > b && (line[e - 1] == u'-' || line[e - 1] == u' '))
        --e;
    return line.mid(b, e - b).trimmed();
}

struct Ingredient
{
    QString text;
    bool continues = false; // a line "-more text" going on with the ingredient before it
};

// One ingredient in the fixed columns: amount in 0-6, unit in 8-9, text from 11.
std::optional<Ingredient> ingredientOf(QStringView s)
{
    if (s.trimmed().isEmpty())
        return std::nullopt;
    // Positions past the end read as blanks, so a short line can still pass the column checks.
    const auto at = [s](qsizetype i) { return i < s.size() ? s[i] : QChar(u' '); };
    // The gaps at 7 and 10 tell a table line from prose: "Whisk everything." has a "v" at 7 and is
    // refused. The character checks on amount and unit below refuse more of it.
    if (at(7) != u' ' || at(10) != u' ')
        return std::nullopt;
    const QStringView amount = s.left(7).trimmed();
    const QStringView unit = s.size() > 8 ? s.mid(8, 2).trimmed() : QStringView();
    const QStringView text = s.size() > 11 ? s.mid(11).trimmed() : QStringView();
    for (QChar c : amount) {
        if (!c.isDigit() && c != u' ' && c != u'/' && c != u'.' && c != u',' && c != u'-')
            return std::nullopt;
    }
    for (QChar c : unit) {
        if (!c.isLetter())
            return std::nullopt;
    }
    Ingredient out;
    // A dash goes on with the ingredient before it only when amount and unit are both blank; the
    // dash itself is dropped when the parts are joined.
    out.continues = amount.isEmpty() && unit.isEmpty() && text.startsWith(u'-');
    QStringList parts;
    for (QStringView p : {amount, unit, out.continues ? text.mid(1).trimmed() : text}) {
        if (!p.isEmpty())
            parts << p.toString();
    }
    out.text = parts.join(QLatin1Char(' '));
    return out;
}

// A line of ingredients in one column or two: the second column begins at column 41 (or 40).
std::optional<QList<Ingredient>> ingredientLine(const QString& line)
{
    // A split is accepted only if the character before it is blank, the right part reads as an
    // ingredient by itself, and the left part does too or is blank. Otherwise the line is tried as
    // one column, so a long text can run past column 41.
    for (qsizetype split : {41, 40}) {
        if (line.size() <= split || line[split - 1] != u' ')
            continue;
        const QStringView left = QStringView(line).left(split);
        const auto right = ingredientOf(QStringView(line).mid(split));
        const auto first = ingredientOf(left);
        if (right && (first || left.trimmed().isEmpty())) {
            QList<Ingredient> both;
            // A blank left part is held by an empty Ingredient, so that the right one keeps index
            // 1 and lands in the second column.
            both << (first ? *first : Ingredient{}) << *right;
            return both;
        }
    }
    if (const auto one = ingredientOf(line))
        return QList<Ingredient>{*one};
    return std::nullopt;
}

// A direction that begins a numbered step: "2." or "2)" and a blank.
bool startsStep(const QString& t)
{
    qsizetype i = 0;
    while (i < t.size() && i < 3 && t[i].isDigit())
        ++i;
    if (i == 0 || i >= t.size() || (t[i] != u'.' && t[i] != u')'))
        return false;
    return i + 1 == t.size() || t[i + 1] == u' ';
}

// The ingredients of one block (lines between headings or blank lines): the first column read
// down, then the second, each continuation line joined to its own column's ingredient.
class Block
{
public:
    void add(const QList<Ingredient>& line)
    {
        // The index is the column number; ingredientLine returns at most two entries, matching the
        // two lists of columns_.
        for (qsizetype c = 0; c < line.size(); ++c) {
            if (line[c].text.isEmpty())
                continue;
            QStringList& column = columns_[c];
            // With nothing above it in its column, a continuation line is kept as an ingredient of
            // its own.
            if (line[c].continues && !column.isEmpty())
                column.last() += QLatin1Char(' ') + line[c].text;
            else
                column << line[c].text;
        }
    }
    // Emptying the columns lets the same Block gather the next group, and keeps that group's
    // entries after these.
    void flushInto(QStringList& out)
    {
        out << columns_[0] << columns_[1];
        columns_[0].clear();
        columns_[1].clear();
    }

private:
    QStringList columns_[2];
};

// One recipe from the lines between its header and end lines.
BlockParse parseRecipe(const QList<QByteArray>& raw, qint64 line, const ReadLimits& limits)
{
    const QStringList lines = decodeRecipeLines(raw);

    ImportedRecipe out;
    QStringList head; // servings and yield, as the directions begin
    qsizetype i = 0;
    for (; i < lines.size(); ++i) {
        const QString t = lines[i].trimmed();
        if (t.isEmpty())
            continue;
        // Only the first colon divides key from value, so "Title: Soup: a classic" keeps its
        // second colon. A line without a colon has an empty key and ends the header, with i still
        // on it for the loop below.
        const qsizetype colon = t.indexOf(u':');
        const QString key = colon > 0 ? t.left(colon).trimmed().toLower() : QString();
        const QString value = t.mid(colon + 1).trimmed();
        if (key == u"title")
            out.fields.name = value;
        else if (key == u"categories") {
            for (const QString& c : value.split(u',')) {
                if (!c.trimmed().isEmpty())
                    out.categories << c.trimmed();
            }
        } else if (key == u"servings" && !value.isEmpty())
            head << QStringLiteral("Serves ") + value;
        else if (key == u"yield" && !value.isEmpty())
            head << QStringLiteral("Makes ") + value;
        else
            break;
    }
    if (out.fields.name.isEmpty())
        return {std::nullopt, QStringLiteral("The recipe at line %1 has no title.").arg(line)};

    QStringList ingredients;
    QStringList paragraphs = head;
    Block block;
    bool inDirections = false;
    QString paragraph;
    const auto endParagraph = [&] {
        if (!paragraph.isEmpty())
            paragraphs << paragraph;
        paragraph.clear();
    };
    for (; i < lines.size(); ++i) {
        const QString& l = lines[i];
        const auto h = heading(l);
        if (!inDirections) {
            if (l.trimmed().isEmpty()) {
                block.flushInto(ingredients);
                continue;
            }
            if (h) {
                // A heading of the ingredients when ingredients follow it.
                qsizetype n = i + 1;
                // Looks ahead past blank lines without moving i. A heading followed by an
                // ingredient line belongs to the ingredients; otherwise it opens the directions.
                while (n < lines.size() && lines[n].trimmed().isEmpty())
                    ++n;
                if (n < lines.size() && !heading(lines[n]) && ingredientLine(lines[n])) {
                    // The ingredients gathered so far must go out before the heading, or they
                    // would end up beneath it.
                    block.flushInto(ingredients);
                    if (!h->isEmpty())
                        ingredients << *h;
                    continue;
                }
            } else if (const auto ing = ingredientLine(l)) {
                block.add(*ing);
                continue;
            }
            block.flushInto(ingredients);
            // The line that ended the ingredients is not skipped: it goes on below and becomes the
            // first of the directions.
            inDirections = true;
        }
        const QString t = l.trimmed();
        if (h) {
            endParagraph();
            if (!h->isEmpty())
                paragraphs << *h;
        } else if (t.isEmpty()) {
            endParagraph();
        } else if (startsStep(t)) {
            // A numbered step starts a new paragraph even with no blank line before it; other
            // lines are taken as wrapped text and joined with a blank.
            endParagraph();
            paragraph = t;
        } else {
            paragraph = paragraph.isEmpty() ? t : paragraph + QLatin1Char(' ') + t;
        }
    }
    // Needed when the recipe stops right after an ingredient line; once the directions have begun,
    // the block is already empty and nothing is added.
    block.flushInto(ingredients);
    endParagraph();

    return finishRecipe(std::move(out), ingredients, paragraphs, line, limits);
}

} // namespace

bool isMealMaster(QByteArrayView head)
{
    return anyLineBegins(head, isHeader);
}

ReadSummary readMealMaster(QIODevice& in, const RecipeSink& take, const ReadLimits& limits)
{
    // Both line tests take raw bytes, because the text is decoded per recipe inside parseRecipe.
    const BlockFormat format{isHeader, isEnd, parseRecipe, false,
                             QStringLiteral("The file holds no MealMaster recipe.")};
    return readBlocks(in, format, take, limits);
}

} // namespace interchange
