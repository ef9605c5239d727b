/*
 * Finds the schema.org recipes in a JSON text and maps each to the fields of a recipe. readJsonLd
 * parses the bytes and starts a Walk at the root; its visit() goes down depth first, has recipeOf
 * fill the fields of an object typed Recipe, and hands the result to the sink before looking
 * further. The helpers accept the loose shapes in which pages write a value: a string, a number,
 * an object or a list of these. A false from the sink travels up through every level of the walk
 * and ends it.
 */
#include "interchange/JsonLdReader.h"

#include "interchange/HtmlEntities.h"
#include "interchange/ImportText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace interchange {
namespace {

const QString kCrLf = QStringLiteral("\r\n");
// The date field holds what the user could type there.
constexpr qsizetype kDateChars = 25;

// A string's text as the page it came from shows it: pages and the tools that make their data
// write references ("&amp;") in their texts.
QString stringOf(const QJsonValue& v)
{
    // toString() gives an empty string for a missing key or another type, so callers need not
    // check first.
    return decodeEntities(v.toString());
}

// A value's text: a string, a number, or the "name" (or "text", "@value") of an object.
QString textOf(const QJsonValue& v)
{
    if (v.isString())
        return stringOf(v);
    if (v.isDouble())
        return QString::number(v.toDouble());
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        // The first key that holds a string wins, so an author object gives its name even when it
        // has a text as well.
        for (const char* key : {"name", "text", "@value"}) {
            if (o.value(QLatin1String(key)).isString())
                return stringOf(o.value(QLatin1String(key)));
        }
    }
    // Only the first entry counts: a yield of ["4", "4 servings"] gives "4". Where every entry is
    // wanted, textsOf is used.
    if (v.isArray() && !v.toArray().isEmpty())
        return textOf(v.toArray().first());
    return {};
}

// A text as one line of a field: line breaks and runs of blanks made one blank.
QString oneLine(const QString& text)
{
    // simplified() must come first: it makes line breaks into blanks, while fieldFit would drop
    // them and run two words together.
    return fieldFit(text.simplified());
}

// A text as lines of a memo: each line fit, blank ones dropped.
QStringList linesOf(const QString& text)
{
    QStringList out;
    for (const QString& l : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        const QString t = oneLine(l);
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

// Every text of a value that may be one or a list.
QStringList textsOf(const QJsonValue& v)
{
    QStringList out;
    if (v.isArray()) {
        // Lists inside lists are flattened, in order.
        for (const QJsonValue& e : v.toArray())
            out << textsOf(e);
    } else {
        const QString t = oneLine(textOf(v));
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

// Whether the object's "@type", one string or a list of them, names this type, bare or behind a
// prefix.
bool typed(const QJsonObject& o, QStringView type)
{
    const QJsonValue t = o.value(QLatin1String("@type"));
    const auto is = [type](const QJsonValue& v) {
        const QString s = v.toString();
        // The character before the ending decides: in "schema:Recipe" it is the colon at index 13
        // - 6 - 1 = 6, while "NotARecipe" has a letter there and fails. The size test keeps that
        // index from falling below 0.
        if (s == type)
            return true;
        // "http://schema.org/Recipe", "schema:Recipe"
        return s.endsWith(type) && s.size() > type.size() &&
               (s[s.size() - type.size() - 1] == u'/' || s[s.size() - type.size() - 1] == u':');
    };
    if (t.isArray()) {
        for (const QJsonValue& e : t.toArray()) {
            if (is(e))
                return true;
        }
        return false;
    }
    return is(t);
}

// The instructions as paragraphs: sections give their name as a line of its own.
void instructions(const QJsonValue& v, QStringList& out, int depth)
{
    // Bounds the recursion; what lies deeper is left out without a word. Lists and sections each
    // take a level, so the steps in a list of sections stand at depth 3.
    if (depth > 8)
        return;
    if (v.isString()) {
        out << linesOf(stringOf(v));
    } else if (v.isArray()) {
        for (const QJsonValue& e : v.toArray())
            instructions(e, out, depth + 1);
    } else if (v.isObject()) {
        const QJsonObject o = v.toObject();
        // An object with an itemListElement is read as a section whatever its type, so a step made
        // of smaller steps keeps them all.
        if (typed(o, u"HowToSection") || o.contains(QLatin1String("itemListElement"))) {
            const QString name = oneLine(stringOf(o.value(QLatin1String("name"))));
            if (!name.isEmpty())
                out << name;
            instructions(o.value(QLatin1String("itemListElement")), out, depth + 1);
        } else if (o.value(QLatin1String("text")).isString()) {
            // A step with both a text and a name gives only the text.
            out << linesOf(stringOf(o.value(QLatin1String("text"))));
        } else if (o.value(QLatin1String("name")).isString()) {
            out << linesOf(stringOf(o.value(QLatin1String("name"))));
        }
    }
}

// An ISO 8601 duration ("PT1H20M") as a user reads it ("1 h 20 min"); the text itself when it
// is not one.
QString duration(const QString& iso)
{
    // Days, hours, minutes and seconds may each be absent, but must stand in this order. Years,
    // months, weeks and fractions do not match, so "PT1.5H" is shown as it stands.
    static const QRegularExpression form(
        QStringLiteral("^P(?:(\\d+)D)?(?:T(?:(\\d+)H)?(?:(\\d+)M)?(?:(\\d+)S)?)?$"));
    const auto m = form.match(iso.trimmed());
    if (!m.hasMatch())
        return oneLine(iso);
    QStringList parts;
    const char* units[] = {"d", "h", "min", "s"};
    for (int i = 1; i <= 4; ++i) {
        // A part that is absent captures nothing and converts to 0, so it is left out like a zero.
        // Nothing is carried over: "PT90M" gives "90 min". "PT0M" gives an empty text, for which
        // recipeOf writes no line.
        const int n = m.captured(i).toInt();
        if (n > 0)
            parts << QStringLiteral("%1 %2").arg(n).arg(QLatin1String(units[i - 1]));
    }
    return parts.isEmpty() ? QString() : parts.join(QLatin1Char(' '));
}

// Fills the fields from one Recipe object. Yield, times and description have no field of their
// own, so they become the first lines of the directions, ahead of the instructions.
ImportedRecipe recipeOf(const QJsonObject& o, const QString& address)
{
    ImportedRecipe r;
    r.fields.name = oneLine(textOf(o.value(QLatin1String("name"))));
    QStringList ingredients = textsOf(o.value(QLatin1String("recipeIngredient")));
    // The older schema.org name of the property, asked only when the current one gives nothing.
    if (ingredients.isEmpty())
        ingredients = textsOf(o.value(QLatin1String("ingredients")));
    r.fields.ingredients = ingredients.join(kCrLf);

    QStringList directions;
    const QJsonValue yield = o.value(QLatin1String("recipeYield"));
    const QString yieldText = oneLine(textOf(yield));
    if (!yieldText.isEmpty()) {
        // A bare number is taken as people and anything else as a product: "4" gives "Serves 4",
        // "24 cookies" gives "Makes 24 cookies".
        bool number = false;
        yieldText.toDouble(&number);
        directions << (number ? QStringLiteral("Serves ") : QStringLiteral("Makes ")) + yieldText;
    }
    for (const auto& [key, label] : {std::pair{"prepTime", "Prep"}, std::pair{"cookTime", "Cook"},
                                     std::pair{"totalTime", "Total"}}) {
        const QString d = duration(stringOf(o.value(QLatin1String(key))));
        if (!d.isEmpty())
            directions << QLatin1String(label) + QLatin1Char(' ') + d;
    }
    directions << linesOf(textOf(o.value(QLatin1String("description"))));
    instructions(o.value(QLatin1String("recipeInstructions")), directions, 0);
    r.fields.directions = directions.join(kCrLf);

    QStringList from = textsOf(o.value(QLatin1String("author")));
    // The publisher stands in only when no author is named.
    if (from.isEmpty())
        from = textsOf(o.value(QLatin1String("publisher")));
    const QString url = oneLine(stringOf(o.value(QLatin1String("url"))));
    // The address the page came from goes before the url the recipe states, and is added after the
    // authors, not instead of them.
    if (!address.isEmpty())
        from << address;
    else if (!url.isEmpty())
        from << url;
    r.fields.from = from.join(QStringLiteral(", "));

    QString date = oneLine(textOf(o.value(QLatin1String("datePublished"))));
    // The day in YYYY-MM-DD form is ten characters, so only a T at index 10 marks a time to cut
    // off; the one in "Tuesday" is at index 0 and changes nothing.
    if (const qsizetype t = date.indexOf(QLatin1Char('T')); t == 10)
        date.truncate(10); // the day of an ISO date and time
    r.fields.date = date.left(kDateChars);

    r.categories = textsOf(o.value(QLatin1String("recipeCategory")));
    // For pictures, videos, nutrition and reviews the key's presence is enough; the rating must be
    // an object because its values are quoted.
    if (o.contains(QLatin1String("image")))
        r.leftOut << QStringLiteral("a picture");
    if (o.contains(QLatin1String("video")))
        r.leftOut << QStringLiteral("a video");
    if (o.value(QLatin1String("aggregateRating")).isObject()) {
        const QJsonObject rating = o.value(QLatin1String("aggregateRating")).toObject();
        const QString value = oneLine(textOf(rating.value(QLatin1String("ratingValue"))));
        const QString best = oneLine(textOf(rating.value(QLatin1String("bestRating"))));
        // 5 is schema.org's default for the best rating, so a value of 4 alone reads "the rating
        // (4 of 5)".
        r.leftOut << (value.isEmpty()
                          ? QStringLiteral("the rating")
                          : QStringLiteral("the rating (%1 of %2)")
                                .arg(value, best.isEmpty() ? QStringLiteral("5") : best));
    }
    if (o.contains(QLatin1String("nutrition")))
        r.leftOut << QStringLiteral("the nutrition facts");
    if (o.contains(QLatin1String("review")))
        r.leftOut << QStringLiteral("the reviews");
    return r;
}

// One search through a JSON document. It holds references to the caller's arguments and summary,
// so it must not outlive the call that made it.
struct Walk
{
    const RecipeSink& take;
    const ReadLimits& limits;
    const QString& address;
    ReadSummary& summary;
    int found = 0;
    bool tooDeep = false;

    // False once the sink asked to stop.
    bool visit(const QJsonValue& v, int depth)
    {
        // Going too deep is no request to stop: this branch is passed over, the others are still
        // searched, and the flag lets readJsonLd explain an empty result. Arrays and objects both
        // count as levels.
        if (depth > limits.depth) {
            tooDeep = true;
            return true;
        }
        if (v.isArray()) {
            for (const QJsonValue& e : v.toArray()) {
                if (!visit(e, depth + 1))
                    return false;
            }
            return true;
        }
        if (!v.isObject())
            return true;
        const QJsonObject o = v.toObject();
        if (typed(o, u"Recipe")) {
            // Counted before the checks, so the number in a message is the recipe's place in the
            // walk, and a document whose recipes were all skipped is not reported as holding none.
            ++found;
            ImportedRecipe r = recipeOf(o, address);
            if (r.fields.name.isEmpty()) {
                summary.skipped << ReadProblem{QStringLiteral("Recipe %1 has no name.").arg(found)};
                // A skipped recipe does not end the walk.
                return true;
            }
            // Sizes are in UTF-16 units and include the line breaks between entries.
            if (r.fields.ingredients.size() > limits.fieldChars ||
                r.fields.directions.size() > limits.fieldChars) {
                summary.skipped << ReadProblem{
                    QStringLiteral("The recipe \"%1\" holds a field longer than %2 characters.")
                        .arg(r.fields.name.left(80))
                        .arg(limits.fieldChars)};
                return true;
            }
            // Returns without going into the recipe's members, so a recipe nested in another is
            // not handed out by itself.
            return take(std::move(r));
        }
        // QJsonObject keeps its keys sorted, so members are visited by key and not in the order of
        // the text; arrays keep their order.
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (it.value().isObject() || it.value().isArray()) {
                if (!visit(it.value(), depth + 1))
                    return false;
            }
        }
        return true;
    }
};

} // namespace

bool isJson(QByteArrayView head)
{
    for (char c : head) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        // The first character that is not blank decides; empty or blank input is not JSON.
        return c == '{' || c == '[';
    }
    return false;
}

ReadSummary readJsonLd(QByteArrayView json, const RecipeSink& take, const ReadLimits& limits,
                       const QString& address)
{
    ReadSummary summary;
    // A copy, because the byte-order mark is cut from it. Error offsets then count from the byte
    // after the mark.
    QByteArray bytes(json.data(), json.size());
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (doc.isNull()) {
        summary.failure = ReadProblem{QStringLiteral("The JSON is not well-formed at byte %1: %2.")
                                          .arg(error.offset)
                                          .arg(error.errorString())};
        return summary;
    }
    Walk walk{take, limits, address, summary};
    const bool goOn =
        walk.visit(doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()), 0);
    summary.stopped = !goOn;
    // Found recipes, even if all were skipped, mean no failure, and so does a branch that was too
    // deep beside them. A stop by the sink cannot end up here, since it takes a found recipe to
    // ask it.
    if (walk.found == 0)
        summary.failure =
            ReadProblem{walk.tooDeep ? QStringLiteral("The JSON is nested deeper than %1 "
                                                      "levels; no recipe was found above that.")
                                           .arg(limits.depth)
                                     : QStringLiteral("The JSON holds no schema.org Recipe.")};
    return summary;
}

} // namespace interchange
