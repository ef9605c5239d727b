#pragma once
// The XML files of two recipe programs, read as a stream with QXmlStreamReader, each recipe
// element gathered into a small tree of its own (bounded in depth and size) and mapped to the
// five fields:
// - Gourmet (.grmt): <gourmetDoc> of <recipe> elements with <title>, <category>, <cuisine>,
//   <source>, <link>, <yields> or <servings>, <preptime>, <cooktime>, <rating>, <image>,
//   <ingredient> (<amount>, <unit>, <item>) in <inggroup>s named by <groupname>, <instructions>
//   and <modifications>;
// - KRecipes (.kreml): <krecipes> of <krecipes-recipe> elements with a <krecipes-description>
//   (<title>, <author>, <category><cat>, <yield>, <preparation-time>, <pictures>),
//   <krecipes-ingredients> (<ingredient> with <amount>, <unit>, <name>, <prep>, in
//   <ingredient-group name="...">), <krecipes-instructions> and <krecipes-ratings>.

#include "interchange/ImportedRecipe.h"
#include "interchange/ReadLimits.h"

#include <QByteArrayView>
#include <QIODevice>

namespace interchange {

enum class XmlFormat { None, Gourmet, KRecipes };

// Which of the two a file is, from its first element.
XmlFormat xmlFormatOf(QByteArrayView head);

ReadSummary readXmlRecipes(QIODevice& in, XmlFormat format, const RecipeSink& take,
                           const ReadLimits& limits = {});

} // namespace interchange
