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

LoadedRecipes loadRecipes(const QStringList& paths, const QString& programDir)
{
    LoadedRecipes out;
    const QString home = QDir(programDir).canonicalPath();
    for (const QString& path : paths) {
        QFile file(path);
        const QFileInfo info(path);
        if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
            out.problems << QStringLiteral("%1 could not be read: %2")
                                .arg(path, info.isDir() ? QStringLiteral("it is a folder")
                                                        : file.errorString());
            continue;
        }
        if (file.size() > kMostRecipeBytes) {
            out.problems << QStringLiteral("%1 is too large to be a recipe file.").arg(path);
            continue;
        }
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            out.problems
                << QStringLiteral("%1 could not be read: %2").arg(path, file.errorString());
            continue;
        }
        ExportRecipe recipe;
        if (recipe::parseRecipe(bytes, recipe.fields) != recipe::ReadOutcome::Loaded) {
            out.problems << QStringLiteral("%1 is not a recipe file.").arg(path);
            continue;
        }
        const QFileInfo folder(info.canonicalPath());
        if (!home.isEmpty() && folder.canonicalPath() == home && folder.canonicalFilePath() != home)
            recipe.category = folder.fileName();
        out.recipes << recipe;
    }
    return out;
}

QStringList linesOf(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

} // namespace interchange
