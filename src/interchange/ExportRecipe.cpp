/*
 * Reads recipe files for export and files each under a category taken from where it lies on disk.
 * For each path loadRecipe adds either one recipe or one problem sentence, so a bad file does not
 * stop the rest.
 */
#include "interchange/ExportRecipe.h"

#include "recipe/RecipeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace interchange {
namespace {

// No recipe file comes near this; a larger file is not read into memory.
constexpr qint64 kMostRecipeBytes = 64ll * 1024 * 1024;

} // namespace

void loadRecipe(const QString& path, const QString& home, LoadedRecipes& into)
{
    QFile file(path);
    const QFileInfo info(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        into.problems << QStringLiteral("%1 could not be read: %2")
                             .arg(path, info.isDir() ? QStringLiteral("it is a folder")
                                                     : file.errorString());
        return;
    }
    // Checked before readAll, which would take the whole file into memory.
    if (file.size() > kMostRecipeBytes) {
        into.problems << QStringLiteral("%1 is too large to be a recipe file.").arg(path);
        return;
    }
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got, so a read that broke off shows only in error().
    if (file.error() != QFileDevice::NoError) {
        into.problems << QStringLiteral("%1 could not be read: %2").arg(path, file.errorString());
        return;
    }
    ExportRecipe recipe;
    if (recipe::parseRecipe(bytes, recipe.fields) != recipe::ReadOutcome::Loaded) {
        into.problems << QStringLiteral("%1 is not a recipe file.").arg(path);
        return;
    }
    // With home /r, /r/Soups/a lies in Soups, whose parent is /r, so the category is "Soups"; /r/a
    // and /r/Soups/Old/a get none. An empty home means the directory does not exist and matches
    // nothing. The last test matters when home is the root, which is its own parent.
    const QFileInfo folder(info.canonicalPath());
    if (!home.isEmpty() && folder.canonicalPath() == home && folder.canonicalFilePath() != home)
        recipe.category = folder.fileName();
    into.recipes << recipe;
}

LoadedRecipes loadRecipes(const QStringList& paths, const QString& programDir)
{
    LoadedRecipes out;
    const QString home = QDir(programDir).canonicalPath();
    for (const QString& path : paths)
        loadRecipe(path, home, out);
    return out;
}

QStringList linesOf(const QString& text)
{
    QString t = text;
    // CR LF must go first, or each would turn into two breaks and leave an empty line between.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

} // namespace interchange
