#pragma once
// Schema.org's Recipe as JSON-LD, the form in which web pages describe their recipes and which
// recipe programs and web apps take in. One recipe is one object; several are the objects of a
// "@graph". Each carries its name, its date as "datePublished" (the date text as it stands), where
// it came from as its "author" (or as its "url" when that is a web address), its category as
// "recipeCategory", its ingredients as "recipeIngredient" (a line each) and its directions as
// "recipeInstructions", a HowToStep for each line. Blank lines are not kept.

#include "interchange/ExportRecipe.h"

#include <QByteArray>
#include <QJsonObject>

namespace interchange {

// The Recipe object of one recipe, without "@context".
QJsonObject jsonLdRecipe(const ExportRecipe& recipe);

// The JSON-LD document of the recipes, indented for reading.
QByteArray jsonLdDocument(const QList<ExportRecipe>& recipes);

} // namespace interchange
