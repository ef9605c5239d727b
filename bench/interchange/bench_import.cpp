// Importing one MealMaster file of 100,000 generated recipes into a category, through the import
// dialog's own work (ImportJob: the file read into the list, then every recipe written as a
// recipe file of its own, never replacing one), against a plain loop that writes the same
// 100,000 files with the same synchronisation: each file synced before it takes its name, and
// its folder synced as often as the import syncs its folders (at each step of its progress) and
// at the end.

#include "../support/Peak.h"
#include "interchange/ImportJob.h"
#include "interchange/JobThread.h"
#include "recipe/RecipeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kRecipes = 100000;

QByteArray generated()
{
    QByteArray out;
    out.reserve(kRecipes * 400);
    for (int i = 0; i < kRecipes; ++i) {
        out += "MMMMM----- Recipe via Meal-Master (tm) v8.06\r\n\r\n      Title: Dish ";
        out += QByteArray::number(i);
        out += "\r\n Categories: Generated, Bench\r\n   Servings: 4\r\n\r\n"
               "      2 c  Flour\r\n      1 ts Salt\r\n    1/2 c  Water; warm\r\n"
               "           Pepper to\r\n           -taste\r\n\r\n"
               "  Mix the flour and the salt, pour in the water and knead until\r\n"
               "  smooth. Leave to rest, then bake until golden.\r\n\r\nMMMMM\r\n\r\n";
    }
    return out;
}

// The import as the dialog runs it; the number of files written.
int importThroughJob(const QString& file, const QString& programDir)
{
    interchange::ImportJob job;
    QList<interchange::FoundRecipe> found;
    QEventLoop loop;
    QObject::connect(&job, &interchange::ImportJob::found,
                     [&](const QList<interchange::FoundRecipe>& batch) { found << batch; });
    QObject::connect(&job, &interchange::ImportJob::readDone, &loop, &QEventLoop::quit);
    job.read({file});
    loop.exec();
    int imported = 0;
    QObject::connect(&job, &interchange::ImportJob::writeDone,
                     [&](const interchange::ImportOutcome& o) {
                         imported = o.imported;
                         if (!o.failure.isEmpty())
                             std::fprintf(stderr, "%s\n", qPrintable(o.failure));
                         loop.quit();
                     });
    job.write(std::move(found), programDir,
              {interchange::ImportPlace::Kind::Category, QStringLiteral("Imported")});
    loop.exec();
    return imported;
}

// The baseline: the same files' bytes, each written and synced, the folder synced at the import's
// pace and at the end.
int plainLoop(const QList<QByteArray>& contents, const QByteArray& folder)
{
    ::mkdir(folder.constData(), 0755);
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
    int written = 0;
    interchange::ProgressPace pace;
    for (int i = 0; i < contents.size(); ++i) {
        const QByteArray name = "Dish " + QByteArray::number(i) + ".txt";
        const int fd = ::openat(dir, name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0)
            continue;
        const QByteArray& bytes = contents[i];
        if (::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size() &&
            ::fsync(fd) == 0)
            ++written;
        ::close(fd);
        if (pace.due(i + 1))
            ::fsync(dir);
    }
    ::fsync(dir);
    ::close(dir);
    return written;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir work;
    const QString file = work.filePath("archive.mmf");
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(generated()) < 0)
            return 1;
    }
    // The baseline writes exactly the bytes the import writes.
    QList<QByteArray> contents;
    contents.reserve(kRecipes);
    for (int i = 0; i < kRecipes; ++i)
        contents << recipe::recipeBytes(
            {.name = "Dish " + QString::number(i),
             .ingredients = "2 c Flour\r\n1 ts Salt\r\n1/2 c Water; warm\r\nPepper to taste",
             .directions = "Serves 4\r\nMix the flour and the salt, pour in the water and knead "
                           "until smooth. Leave to rest, then bake until golden."});

    // The program directory, in which the import makes its category.
    if (!QDir(work.path()).mkdir(QStringLiteral("ours")))
        return 1;
    QElapsedTimer t;
    t.start();
    const int imported = importThroughJob(file, work.filePath("ours"));
    const double ours = t.nsecsElapsed() / 1e9;
    t.restart();
    const int plain = plainLoop(contents, QFile::encodeName(work.filePath("plain")));
    const double baseline = t.nsecsElapsed() / 1e9;
    if (imported != kRecipes || plain != kRecipes) {
        std::fprintf(stderr, "imported %d, plain loop wrote %d of %d\n", imported, plain, kRecipes);
        return 1;
    }
    // The two wrote the same bytes.
    if (QFile(work.filePath("ours/Imported/Dish 77.txt")).size() != contents[77].size())
        return 1;
    std::printf("BENCH import 100,000 MealMaster recipes into a category|%.3f|%.3f|%ld\n", ours,
                baseline, peakKiB());
    return 0;
}
