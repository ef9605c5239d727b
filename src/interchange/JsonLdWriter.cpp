/*
 * Turns recipes into schema.org objects built from Qt's JSON types and prints them as bytes.
 * jsonLdDocument calls jsonLdRecipe for each recipe and adds the "@context" itself, so the objects
 * inside a "@graph" do not repeat it. Ingredients and directions both pass through nonBlankLines,
 * so a field without text gives an empty array, not a missing key.
 */
#include "interchange/JsonLdWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace interchange {
namespace {

QJsonArray nonBlankLines(const QString& text)
{
    QJsonArray out;
    for (const QString& line : linesOf(text))
        if (!line.trimmed().isEmpty())
            out.append(line);
    return out;
}

// Decides between "url" and "author" for where a recipe came from. A text such as "old cookbook"
// has no scheme and fails; an address followed by more words fails on the blank.
bool isWebAddress(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") &&
           !url.host().isEmpty() && !text.trimmed().contains(u' ');
}

} // namespace

QJsonObject jsonLdRecipe(const ExportRecipe& recipe)
{
    const recipe::RecipeFields& f = recipe.fields;
    QJsonObject o;
    o.insert(QStringLiteral("@type"), QStringLiteral("Recipe"));
    o.insert(QStringLiteral("name"), f.name);
    if (!f.date.isEmpty())
        o.insert(QStringLiteral("datePublished"), f.date);
    if (isWebAddress(f.from)) {
        o.insert(QStringLiteral("url"), f.from.trimmed());
    } else if (!f.from.isEmpty()) {
        o.insert(QStringLiteral("author"),
                 QJsonObject{{QStringLiteral("@type"), QStringLiteral("Person")},
                             {QStringLiteral("name"), f.from}});
    }
    if (!recipe.category.isEmpty())
        o.insert(QStringLiteral("recipeCategory"), recipe.category);
    o.insert(QStringLiteral("recipeIngredient"), nonBlankLines(f.ingredients));
    QJsonArray steps;
    for (const QJsonValue& line : nonBlankLines(f.directions))
        steps.append(QJsonObject{{QStringLiteral("@type"), QStringLiteral("HowToStep")},
                                 {QStringLiteral("text"), line}});
    o.insert(QStringLiteral("recipeInstructions"), steps);
    return o;
}

QByteArray jsonLdDocument(const QList<ExportRecipe>& recipes)
{
    QJsonObject doc;
    if (recipes.size() == 1) {
        doc = jsonLdRecipe(recipes.first());
    } else {
        // An empty list also comes here and gives a document with an empty "@graph".
        QJsonArray graph;
        for (const ExportRecipe& r : recipes)
            graph.append(jsonLdRecipe(r));
        doc.insert(QStringLiteral("@graph"), graph);
    }
    // Added last, yet printed before "@graph", since QJsonObject keeps its keys sorted.
    doc.insert(QStringLiteral("@context"), QStringLiteral("https://schema.org"));
    return QJsonDocument(doc).toJson(QJsonDocument::Indented);
}

} // namespace interchange
