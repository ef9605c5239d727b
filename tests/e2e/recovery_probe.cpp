// What the next start of the program would find, for the crash test: every recovery file in the
// folder checked whole ("torn|NAME" for one that is not), then each recipe a start would offer,
// as "offer|BOUND|PATH|NAME|INGREDIENTS|DIRECTIONS", and the recipe file's directions as
// "file|DIRECTIONS" ("file-invalid" when it holds no recipe). Texts are printed as they are (the
// test types no line breaks nor bars).
//
//     recovery_probe FOLDER RECIPE-FILE

#include "recipe/RecipeFile.h"
#include "recovery/Folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

namespace {

void print(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: recovery_probe FOLDER RECIPE-FILE\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    const QString folder = QFile::decodeName(argv[1]);
    for (const QString& name :
         QDir(folder).entryList({QStringLiteral("*.recovery")}, QDir::Files)) {
        QFile f(folder + QLatin1Char('/') + name);
        recovery::ReadOutcome outcome;
        if (!f.open(QIODevice::ReadOnly) || !recovery::decodeRecord(f.readAll(), outcome))
            print(QStringLiteral("torn|") + name);
    }
    {
        recovery::Folder start(folder);
        for (const recovery::LeftOver& l : start.takeLeftOvers()) {
            const recovery::Record& r = l.record;
            print(QStringList{QStringLiteral("offer"),
                              r.bound ? QStringLiteral("1") : QStringLiteral("0"), r.path,
                              r.fields.name, r.fields.ingredients, r.fields.directions}
                      .join(QLatin1Char('|')));
        }
        start.release();
    }
    QFile recipeFile(QFile::decodeName(argv[2]));
    recipe::RecipeFields fields;
    if (recipeFile.open(QIODevice::ReadOnly) &&
        recipe::parseRecipe(recipeFile.readAll(), fields) == recipe::ReadOutcome::Loaded)
        print(QStringLiteral("file|") + fields.directions);
    else
        print(QStringLiteral("file-invalid"));
    return 0;
}
