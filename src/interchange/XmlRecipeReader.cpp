/*
 * Streams an XML file and maps each recipe element to an ImportedRecipe, holding one recipe's tree
 * in memory at a time. xmlFormatOf picks the format from the root element; readXmlRecipes gathers
 * Nodes until the recipe's end tag, maps them with gourmet or krecipes, and hands the result to
 * the sink. A recipe that is too long or has no title is noted as skipped and reading goes on,
 * while too deep nesting or malformed XML ends the read with a failure.
 */
#include "interchange/XmlRecipeReader.h"

#include "interchange/ImportText.h"

#include <QBuffer>
#include <QStringList>
#include <QXmlStreamReader>
#include <memory>
#include <vector>

namespace interchange {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

struct Node
{
    QString name;
    QXmlStreamAttributes attributes;
    QString text;
    // Each child is its own allocation, so a pointer to a Node stays good while this vector grows;
    // the reader's stack of open elements rests on that.
    std::vector<std::unique_ptr<Node>> children;

    const Node* child(QStringView n) const
    {
        for (const auto& c : children) {
            if (c->name == n)
                return c.get();
        }
        return nullptr;
    }
    // A missing element and a blank one both give an empty string, so callers test only isEmpty.
    // Line breaks collapse to spaces, which is why instructions go through linesOf instead.
    QString textOf(QStringView n) const
    {
        const Node* c = child(n);
        return c ? c->text.simplified() : QString();
    }
};

// The lines of a text, each fit for a field, blank ones dropped.
QStringList linesOf(const QString& text)
{
    QStringList out;
    for (QString l : text.split(QLatin1Char('\n'))) {
        l = fieldFit(l.simplified());
        if (!l.isEmpty())
            out << l;
    }
    return out;
}

// Blank parts are left out together with their separator: "2", "" and "eggs" give "2 eggs", with
// one space.
QString join(const QStringList& parts, const QString& with = QStringLiteral(" "))
{
    QStringList kept;
    for (const QString& p : parts) {
        if (!p.trimmed().isEmpty())
            kept << p.trimmed();
    }
    return kept.join(with);
}

// Appends a line for each ingredient in file order. A group's name becomes a line of its own ahead
// of its members, and nested groups flatten into the same list. The recursion goes no deeper than
// the depth limit kept while the tree was built.
void gourmetIngredients(const Node& n, QStringList& out)
{
    for (const auto& c : n.children) {
        if (c->name == u"ingredient" || c->name == u"ingref") {
            QString line = join({c->textOf(u"amount"), c->textOf(u"unit"), c->textOf(u"item")});
            if (line.isEmpty())
                line = c->text.simplified();
            if (c->attributes.value(QLatin1String("optional")) == u"yes")
                line += QStringLiteral(" (optional)");
            out << fieldFit(line);
        } else if (c->name == u"inggroup") {
            const QString group = fieldFit(c->textOf(u"groupname"));
            if (!group.isEmpty())
                out << group;
            gourmetIngredients(*c, out);
        } else if (c->name == u"ingredient-list") {
            gourmetIngredients(*c, out);
        }
    }
}

ImportedRecipe gourmet(const Node& r)
{
    ImportedRecipe out;
    out.fields.name = fieldFit(r.textOf(u"title"));
    QStringList ingredients;
    gourmetIngredients(r, ingredients);
    out.fields.ingredients = ingredients.join(kCrLf);
    // Servings, yields and times have no field of their own, so they lead the directions, in this
    // order whatever the file's: servings 4 and preptime 10 min give "Serves 4", then "Prep 10
    // min".
    QStringList head;
    const QString yields = r.textOf(u"yields");
    const QString servings = r.textOf(u"servings");
    if (!servings.isEmpty())
        head << QStringLiteral("Serves ") + servings;
    if (!yields.isEmpty())
        head << QStringLiteral("Makes ") + yields;
    if (!r.textOf(u"preptime").isEmpty())
        head << QStringLiteral("Prep ") + r.textOf(u"preptime");
    if (!r.textOf(u"cooktime").isEmpty())
        head << QStringLiteral("Cook ") + r.textOf(u"cooktime");
    for (QString& h : head)
        h = fieldFit(h);
    QStringList directions = head;
    directions << linesOf(r.child(u"instructions") ? r.child(u"instructions")->text : QString());
    const QStringList notes =
        linesOf(r.child(u"modifications") ? r.child(u"modifications")->text : QString());
    if (!notes.isEmpty())
        directions << QStringLiteral("Notes:") << notes;
    out.fields.directions = directions.join(kCrLf);
    out.fields.from =
        fieldFit(join({r.textOf(u"source"), r.textOf(u"link")}, QStringLiteral(", ")));
    for (const auto& c : r.children) {
        if (c->name == u"category" && !c->text.simplified().isEmpty())
            out.categories << fieldFit(c->text.simplified());
    }
    if (r.child(u"image"))
        out.leftOut << QStringLiteral("a picture");
    if (!r.textOf(u"rating").isEmpty())
        out.leftOut << QStringLiteral("the rating (%1)").arg(fieldFit(r.textOf(u"rating")));
    if (!r.textOf(u"cuisine").isEmpty())
        out.leftOut << QStringLiteral("the cuisine (%1)").arg(fieldFit(r.textOf(u"cuisine")));
    return out;
}

// Null gives an empty string, so callers need no check for a missing amount. Min 2 with max 3
// gives "2-3"; min 2 with max 2 or no max gives "2"; without a min element the amount's own text
// is used.
QString krecipesAmount(const Node* amount)
{
    if (!amount)
        return {};
    if (amount->child(u"min")) {
        const QString min = amount->textOf(u"min");
        const QString max = amount->textOf(u"max");
        return max.isEmpty() || max == min ? min : min + QLatin1Char('-') + max;
    }
    return amount->text.simplified();
}

void krecipesIngredients(const Node& n, QStringList& out)
{
    for (const auto& c : n.children) {
        if (c->name == u"ingredient") {
            QString line =
                join({krecipesAmount(c->child(u"amount")), c->textOf(u"unit"), c->textOf(u"name")});
            const QString prep = c->textOf(u"prep");
            if (!prep.isEmpty())
                line += QStringLiteral(", ") + prep;
            out << fieldFit(line);
        } else if (c->name == u"ingredient-group") {
            const QString group = fieldFit(c->attributes.value(QLatin1String("name")).toString());
            if (!group.isEmpty())
                out << group;
            krecipesIngredients(*c, out);
        }
    }
}

ImportedRecipe krecipes(const Node& r)
{
    ImportedRecipe out;
    const Node* d = r.child(u"krecipes-description");
    // Takes the place of a missing description, so the lookups below find nothing instead of
    // meeting null. Such a recipe gets an empty name, and readXmlRecipes skips it.
    static const Node none;
    if (!d)
        d = &none;
    out.fields.name = fieldFit(d->textOf(u"title"));
    QStringList ingredients;
    if (const Node* i = r.child(u"krecipes-ingredients"))
        krecipesIngredients(*i, ingredients);
    out.fields.ingredients = ingredients.join(kCrLf);
    QStringList directions;
    if (const Node* y = d->child(u"yield")) {
        const QString amount = krecipesAmount(y->child(u"amount"));
        const QString type = y->textOf(u"type");
        // Amount 4 with type "servings" or no type gives "Serves 4"; 12 with "cookies" gives
        // "Makes 12 cookies".
        if (!amount.isEmpty())
            directions << fieldFit(type.isEmpty() || type.startsWith(QLatin1String("serving"))
                                       ? QStringLiteral("Serves ") + amount
                                       : QStringLiteral("Makes ") + join({amount, type}));
    }
    const QString prep = d->textOf(u"preparation-time");
    if (!prep.isEmpty() && prep != u"00:00")
        directions << fieldFit(QStringLiteral("Prep ") + prep);
    if (const Node* i = r.child(u"krecipes-instructions"))
        directions << linesOf(i->text);
    out.fields.directions = directions.join(kCrLf);
    QStringList authors;
    for (const auto& c : d->children) {
        if (c->name == u"author")
            authors << c->text.simplified();
    }
    out.fields.from = fieldFit(join(authors, QStringLiteral(", ")));
    if (const Node* c = d->child(u"category")) {
        for (const auto& cat : c->children) {
            if (cat->name == u"cat" && !cat->text.simplified().isEmpty())
                out.categories << fieldFit(cat->text.simplified());
        }
    }
    if (const Node* p = d->child(u"pictures"); p && !p->children.empty())
        out.leftOut << QStringLiteral("a picture");
    if (const Node* ratings = r.child(u"krecipes-ratings"); ratings && !ratings->children.empty())
        out.leftOut << QStringLiteral("the ratings");
    return out;
}

// Every value but Gourmet selects KRecipes, None included, so the caller settles the format first.
QString recipeElement(XmlFormat f)
{
    return f == XmlFormat::Gourmet ? QStringLiteral("recipe") : QStringLiteral("krecipes-recipe");
}

QString formatName(XmlFormat f)
{
    return f == XmlFormat::Gourmet ? QStringLiteral("Gourmet") : QStringLiteral("KRecipes");
}

} // namespace

// The first start tag decides, so the head may be cut off anywhere after it; a declaration or
// comments before it are passed over. A head that ends or fails to parse sooner gives None.
XmlFormat xmlFormatOf(QByteArrayView head)
{
    QBuffer buffer;
    buffer.setData(head.data(), head.size());
    buffer.open(QIODevice::ReadOnly);
    QXmlStreamReader xml(&buffer);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            if (xml.name() == u"gourmetDoc")
                return XmlFormat::Gourmet;
            if (xml.name() == u"krecipes")
                return XmlFormat::KRecipes;
            return XmlFormat::None;
        }
    }
    return XmlFormat::None;
}

ReadSummary readXmlRecipes(QIODevice& in, XmlFormat format, const RecipeSink& take,
                           const ReadLimits& limits)
{
    ReadSummary summary;
    QXmlStreamReader xml(&in);
    const QString recipeName = recipeElement(format);
    std::unique_ptr<Node> recipe; // the recipe being gathered
    // Raw pointers into the tree that `recipe` owns, one entry for each open element of the
    // recipe, so the stack empties exactly at the recipe's own end tag.
    std::vector<Node*> open;      // its open elements, innermost last
    int depth = 0;
    qsizetype size = 0;
    int count = 0;
    bool tooBig = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // Counted inside a recipe or not, the root being 1: with a limit of 64, a 65th level
            // ends the whole read. This also bounds the recursion of the ingredient walks and of
            // freeing the tree.
            if (++depth > limits.depth) {
                summary.failure =
                    ReadProblem{QStringLiteral("The file nests its elements deeper than %1 levels.")
                                    .arg(limits.depth)};
                return summary;
            }
            if (!recipe && xml.name() == recipeName) {
                recipe = std::make_unique<Node>();
                recipe->name = xml.name().toString();
                open = {recipe.get()};
                size = 0;
                tooBig = false;
                // Counted at the start tag, so the numbers in messages run from 1 and include
                // skipped recipes.
                ++count;
            } else if (recipe && !tooBig) {
                auto child = std::make_unique<Node>();
                child->name = xml.name().toString();
                child->attributes = xml.attributes();
                Node* raw = child.get();
                open.back()->children.push_back(std::move(child));
                open.push_back(raw);
            } else if (recipe) {
                // Past the size bound nothing more is gathered, but this placeholder keeps one pop
                // for each end tag.
                open.push_back(nullptr);
            }
        } else if (token == QXmlStreamReader::Characters && recipe && !tooBig && open.back()) {
            // Checked before appending, so the text kept never passes the bound; the piece that
            // would cross it is dropped.
            size += xml.text().size();
            if (size > limits.recipeBytes)
                tooBig = true;
            else
                open.back()->text += xml.text();
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
            if (!recipe)
                continue;
            open.pop_back();
            if (!open.empty())
                continue;
            ImportedRecipe r = format == XmlFormat::Gourmet ? gourmet(*recipe) : krecipes(*recipe);
            recipe.reset();
            // Tested first: a recipe cut short may have lost its title, and would otherwise be
            // reported as having none.
            if (tooBig)
                summary.skipped << ReadProblem{
                    QStringLiteral("Recipe %1 is longer than %2 characters.")
                        .arg(count)
                        .arg(limits.recipeBytes)};
            else if (r.fields.name.isEmpty())
                summary.skipped << ReadProblem{
                    QStringLiteral("Recipe %1 has no title.").arg(count)};
            else if (r.fields.ingredients.size() > limits.fieldChars ||
                     r.fields.directions.size() > limits.fieldChars)
                summary.skipped << ReadProblem{
                    QStringLiteral("The recipe \"%1\" holds a field longer than %2 characters.")
                        .arg(r.fields.name.left(80))
                        .arg(limits.fieldChars)};
            else if (!take(std::move(r))) {
                summary.stopped = true;
                return summary;
            }
        }
    }
    // atEnd is also true after an error, so a broken or truncated file leaves the loop and is told
    // apart here.
    if (xml.hasError()) {
        QString why = xml.errorString();
        if (!why.endsWith(QLatin1Char('.')))
            why += QLatin1Char('.');
        summary.failure = ReadProblem{QStringLiteral("The XML is not well-formed at line %1: %2")
                                          .arg(xml.lineNumber())
                                          .arg(why)};
        // A recipe still open was counted but not finished: an error inside the third gives 3 - 1
        // = 2.
        if (count > 0)
            summary.failure->text += QStringLiteral(" The %1 recipes before it were read.")
                                         .arg(count - (recipe ? 1 : 0));
        return summary;
    }
    // Skipped recipes count too, so this failure means that no recipe element was met at all.
    if (count == 0)
        summary.failure =
            ReadProblem{QStringLiteral("The file holds no %1 recipe.").arg(formatName(format))};
    return summary;
}

} // namespace interchange
