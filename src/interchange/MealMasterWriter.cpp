#include "interchange/MealMasterWriter.h"

#include <algorithm>
#include <utility>

namespace interchange {
namespace {

constexpr qsizetype kIngredientWidth = 28; // columns 12 to 39: never read as two columns
constexpr qsizetype kDirectionWidth = 77;  // after the two blanks of indentation

// Hands each line of a memo text (broken by CR LF, LF or CR) to `take`, without copying it.
// The breaks are found with indexOf, which looks at many characters at a time.
template <typename Take> void forEachLine(QStringView text, Take take)
{
    qsizetype start = 0;
    qsizetype cr = text.indexOf(u'\r');
    qsizetype lf = text.indexOf(u'\n');
    while (cr >= 0 || lf >= 0) {
        const qsizetype end = cr < 0 ? lf : lf < 0 ? cr : std::min(cr, lf);
        take(text.sliced(start, end - start));
        start = end + (end == cr && end + 1 == lf ? 2 : 1);
        if (cr >= 0 && cr < start)
            cr = text.indexOf(u'\r', start);
        if (lf >= 0 && lf < start)
            lf = text.indexOf(u'\n', start);
    }
    take(text.sliced(start));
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

bool endsRecipe(QStringView t)
{
    return t == u"-----" || t == u"MMMMM";
}

// Writes `text` (one line, no blanks at either end) as lines of at most `width` characters after
// `indent`, each after the first led by `more`. It is cut only at a single blank between two
// other characters, so that joining the pieces with one blank gives the text back; a piece with
// no such blank within the width stays whole. With `refuseSteps`, no piece after the first
// begins like a numbered step. A line that would end the recipe gets one more of its character.
void addWrapped(QString& out, QStringView indent, QStringView more, QStringView text,
                qsizetype width, bool refuseSteps)
{
    bool first = true;
    while (true) {
        qsizetype at = -1;
        if (text.size() > width) {
            for (qsizetype i = std::min(width, text.size() - 2); i > 0; --i) {
                if (text[i] == u' ' && text[i - 1] != u' ' && text[i + 1] != u' ' &&
                    !(refuseSteps && beginsStep(text.sliced(i + 1)))) {
                    at = i;
                    break;
                }
            }
        }
        const QStringView piece = at < 0 ? text : text.first(at);
        out += indent;
        const qsizetype from = out.size();
        if (!first)
            out += more;
        out += piece;
        if (endsRecipe(QStringView(out).sliced(from)))
            out += piece.back();
        out += u"\r\n";
        if (at < 0)
            return;
        text = text.sliced(at + 1);
        first = false;
    }
}

// A one-line field as the format keeps it: no blanks at either end, line breaks in it (and,
// where `also` is given, that character) become blanks. `scratch` holds the text when it must
// change.
QStringView oneLine(const QString& text, QString& scratch, QChar also = QChar())
{
    const QStringView t = QStringView(text).trimmed();
    const auto odd = [also](QChar c) {
        return c == u'\r' || c == u'\n' || (also != QChar() && c == also);
    };
    if (std::none_of(t.begin(), t.end(), odd))
        return t;
    scratch = t.toString();
    for (QChar& c : scratch)
        if (odd(c))
            c = u' ';
    return scratch;
}

void addHeaderLine(QString& out, QStringView key, QStringView value)
{
    out += key;
    if (!value.isEmpty()) {
        out += u' ';
        out += value;
    }
    out += u"\r\n";
}

} // namespace

void appendMealMasterRecipe(QString& out, const ExportRecipe& recipe)
{
    const recipe::RecipeFields& f = recipe.fields;
    QString scratch;
    out += u"---------- Meal-Master recipe exported by Marjolet\r\n\r\n";
    const QStringView name = oneLine(f.name, scratch);
    addHeaderLine(out, u"      Title:", name.isEmpty() ? QStringView(u"Untitled") : name);
    addHeaderLine(out, u" Categories:", oneLine(recipe.category, scratch, u','));
    out += u"\r\n";

    bool anyIngredient = false;
    forEachLine(f.ingredients, [&](QStringView line) {
        const QStringView t = line.trimmed();
        if (t.isEmpty())
            return;
        addWrapped(out, u"           ", u"-", t, kIngredientWidth, false);
        anyIngredient = true;
    });
    if (anyIngredient)
        out += u"\r\n";

    forEachLine(f.directions, [&](QStringView line) {
        const QStringView t = line.trimmed();
        if (t.isEmpty())
            return;
        addWrapped(out, u"  ", {}, t, kDirectionWidth, true);
        out += u"\r\n";
    });
    // Where it came from and its date close the directions, each a paragraph of its own.
    for (const auto& [lead, field] : {std::pair{QStringView(u"Source: "), &f.from},
                                      std::pair{QStringView(u"Date: "), &f.date}}) {
        const QStringView value = oneLine(*field, scratch);
        if (value.isEmpty())
            continue;
        QString whole = lead.toString();
        whole += value;
        addWrapped(out, u"  ", {}, whole, kDirectionWidth, true);
        out += u"\r\n";
    }
    out += u"-----\r\n\r\n";
}

QByteArray mealMasterRecipe(const ExportRecipe& recipe)
{
    QString out;
    appendMealMasterRecipe(out, recipe);
    return out.toUtf8();
}

} // namespace interchange
