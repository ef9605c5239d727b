#pragma once
// A recipe on its way out to another program's format: its five fields, and the category it is
// filed under (the folder of the program directory that holds its file), when it has one.

#include "recipe/RecipeFields.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace interchange {

struct ExportRecipe
{
    recipe::RecipeFields fields; // memo texts break lines with CR LF
    QString category;            // empty when the file is in no category
};

// The recipes read from recipe files, in the order asked for, and a sentence for each file that
// could not be read.
struct LoadedRecipes
{
    QList<ExportRecipe> recipes;
    QStringList problems;
};

// Reads each recipe file; `programDir` tells which folders are categories.
LoadedRecipes loadRecipes(const QStringList& paths, const QString& programDir);
// Reads one of them into `into`: the recipe, or the sentence saying why it could not be read.
// `home` is the program directory's canonical path.
void loadRecipe(const QString& path, const QString& home, LoadedRecipes& into);

// The lines of a memo text, whatever breaks them (CR LF, LF or CR).
QStringList linesOf(const QString& text);

} // namespace interchange
