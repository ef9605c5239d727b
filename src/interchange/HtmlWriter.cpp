/*
 * Builds one HTML page as a string: a head with the recipes as JSON-LD, a contents list, then an
 * article for each recipe from addRecipe. The list and the articles are joined by the ids anchorOf
 * makes from a recipe's place in the list.
 */
#include "interchange/HtmlWriter.h"

#include "interchange/JsonLdWriter.h"

namespace interchange {
namespace {

// Also turns the double quote into a reference, as QString::toHtmlEscaped does.
QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

// Made from the position and not the name, so two recipes of the same name get different ids.
// Index 0 gives "recipe-1".
QString anchorOf(qsizetype index)
{
    return QStringLiteral("recipe-%1").arg(index + 1);
}

// JSON inside a script element: no "<" may stand in it, or "</script>" in a recipe would end the
// script. Every one is inside a string, where \u003c says the same.
QString scriptSafe(const QByteArray& json)
{
    QString text = QString::fromUtf8(json);
    // The three replacements can stand in any order, since none of the escapes holds "<", ">" or
    // "&".
    text.replace(QLatin1Char('<'), QStringLiteral("\\u003c"));
    text.replace(QLatin1Char('>'), QStringLiteral("\\u003e"));
    text.replace(QLatin1Char('&'), QStringLiteral("\\u0026"));
    return text;
}

void addRecipe(QString& out, const ExportRecipe& recipe, qsizetype index)
{
    const recipe::RecipeFields& f = recipe.fields;
    // Both values go into one arg call: a name holding "%1" is then not taken for a placeholder,
    // as it could be with one call after another.
    out +=
        QStringLiteral("<article id=\"%1\">\n<h2>%2</h2>\n").arg(anchorOf(index), escaped(f.name));
    if (!f.date.isEmpty())
        out += QStringLiteral("<p class=\"date\">%1</p>\n").arg(escaped(f.date));
    if (!f.from.isEmpty())
        out += QStringLiteral("<p class=\"from\">From: %1</p>\n").arg(escaped(f.from));
    out += QStringLiteral("<h3>Ingredients</h3>\n<ul>\n");
    // trimmed only decides whether a line is blank; a line that is kept is written with its own
    // leading spaces.
    for (const QString& line : linesOf(f.ingredients))
        if (!line.trimmed().isEmpty())
            out += QStringLiteral("<li>%1</li>\n").arg(escaped(line));
    out += QStringLiteral("</ul>\n<h3>Directions</h3>\n");
    for (const QString& line : linesOf(f.directions))
        if (!line.trimmed().isEmpty())
            out += QStringLiteral("<p>%1</p>\n").arg(escaped(line));
    // The link leads to the id of the nav element that htmlPage writes.
    out += QStringLiteral("<p class=\"back\"><a href=\"#contents\">Contents</a></p>\n</article>\n");
}

} // namespace

QByteArray htmlPage(const QList<ExportRecipe>& recipes)
{
    // A single recipe with a name gives the page its title; several, none, or one without a name
    // make it "Recipes".
    const QString title = recipes.size() == 1 && !recipes.first().fields.name.isEmpty()
                              ? recipes.first().fields.name
                              : QStringLiteral("Recipes");
    QString out;
    out += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n");
    out += QStringLiteral("<meta name=\"generator\" content=\"Marjolet\">\n");
    out += QStringLiteral("<title>%1</title>\n").arg(escaped(title));
    out +=
        QStringLiteral("<style>\nbody { font-family: sans-serif; max-width: 40em; margin: auto; }\n"
                       "article { border-top: 1px solid #888; margin-top: 2em; }\n"
                       ".date, .from { color: #555; }\n</style>\n");
    out += QStringLiteral("<script type=\"application/ld+json\">\n") +
           scriptSafe(jsonLdDocument(recipes)) + QStringLiteral("</script>\n");
    out += QStringLiteral("</head>\n<body>\n<h1>%1</h1>\n").arg(escaped(title));
    out += QStringLiteral("<nav id=\"contents\">\n<h2>Contents</h2>\n<ol>\n");
    for (qsizetype i = 0; i < recipes.size(); ++i)
        out += QStringLiteral("<li><a href=\"#%1\">%2</a></li>\n")
                   .arg(anchorOf(i), escaped(recipes[i].fields.name));
    out += QStringLiteral("</ol>\n</nav>\n");
    for (qsizetype i = 0; i < recipes.size(); ++i)
        addRecipe(out, recipes[i], i);
    out += QStringLiteral("</body>\n</html>\n");
    // Must stay UTF-8, as the charset in the page's head says.
    return out.toUtf8();
}

} // namespace interchange
