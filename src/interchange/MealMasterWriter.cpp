#include "interchange/MealMasterWriter.h"

namespace interchange {
namespace {

constexpr qsizetype kIngredientWidth = 28; // columns 12 to 39: never read as two columns
constexpr qsizetype kDirectionWidth = 77;  // after the two blanks of indentation

const QString kHeader = QStringLiteral("---------- Meal-Master recipe exported by Marjolet");
const QString kEnd = QStringLiteral("-----");
const QString kIngredientIndent = QStringLiteral("           ");
const QString kDirectionIndent = QStringLiteral("  ");

// A line of one of the field's lines as the format can keep it: one line, no blanks at either
// end, never a line that ends the recipe.
QString keepable(const QString& line)
{
    QString t = line.trimmed();
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (t == QLatin1String("-----") || t == QLatin1String("MMMMM"))
        t += t.back();
    return t;
}

// Whether a line beginning with `t` would begin a numbered step of its own ("2." or "2)").
bool beginsStep(QStringView t)
{
    qsizetype i = 0;
    while (i < t.size() && i < 3 && t[i].isDigit())
        ++i;
    return i > 0 && i < t.size() && (t[i] == u'.' || t[i] == u')') &&
           (i + 1 == t.size() || t[i + 1] == u' ');
}

// Cuts `text` into pieces of at most `width` characters, only at a single blank between two
// other characters, so that joining the pieces with one blank gives the text back. A piece with
// no such blank within the width stays whole. `refuses` may refuse what would begin a line.
QStringList cut(const QString& text, qsizetype width, bool (*refuses)(QStringView) = nullptr)
{
    QStringList pieces;
    QStringView rest(text);
    while (rest.size() > width) {
        qsizetype at = -1;
        for (qsizetype i = std::min(width, rest.size() - 2); i > 0; --i) {
            if (rest[i] == u' ' && rest[i - 1] != u' ' && rest[i + 1] != u' ' &&
                !(refuses && refuses(rest.mid(i + 1)))) {
                at = i;
                break;
            }
        }
        if (at < 0)
            break;
        pieces << rest.left(at).toString();
        rest = rest.mid(at + 1);
    }
    pieces << rest.toString();
    return pieces;
}

void addLine(QString& out, const QString& line = {})
{
    out += line;
    out += QStringLiteral("\r\n");
}

} // namespace

QByteArray mealMasterRecipe(const ExportRecipe& recipe)
{
    const recipe::RecipeFields& f = recipe.fields;
    QString out;
    addLine(out, kHeader);
    addLine(out);
    const QString name = keepable(f.name);
    addLine(out,
            QStringLiteral("      Title: ") + (name.isEmpty() ? QStringLiteral("Untitled") : name));
    QString category = keepable(recipe.category);
    category.replace(QLatin1Char(','), QLatin1Char(' '));
    addLine(out, category.isEmpty() ? QStringLiteral(" Categories:")
                                    : QStringLiteral(" Categories: ") + category);
    addLine(out);

    bool anyIngredient = false;
    for (const QString& line : linesOf(f.ingredients)) {
        const QString t = keepable(line);
        if (t.isEmpty())
            continue;
        const QStringList pieces = cut(t, kIngredientWidth);
        for (qsizetype i = 0; i < pieces.size(); ++i)
            addLine(out, kIngredientIndent + (i > 0 ? QStringLiteral("-") : QString()) + pieces[i]);
        anyIngredient = true;
    }
    if (anyIngredient)
        addLine(out);

    QStringList paragraphs;
    for (const QString& line : linesOf(f.directions)) {
        const QString t = keepable(line);
        if (!t.isEmpty())
            paragraphs << t;
    }
    if (const QString from = keepable(f.from); !from.isEmpty())
        paragraphs << QStringLiteral("Source: ") + from;
    if (const QString date = keepable(f.date); !date.isEmpty())
        paragraphs << QStringLiteral("Date: ") + date;
    for (const QString& paragraph : paragraphs) {
        for (const QString& piece : cut(paragraph, kDirectionWidth, beginsStep))
            addLine(out, kDirectionIndent + piece);
        addLine(out);
    }
    addLine(out, kEnd);
    addLine(out);
    return out.toUtf8();
}

} // namespace interchange
