// Opening and saving a recipe whose directions are 20 MB, through the program's own commands,
// against a minimal harness doing the same work with plain Qt in the same run.

#include "../support/BenchDialogs.h"
#include "../support/Peak.h"
#include "app/Main.h"
#include "platform/AtomicFile.h"
#include "platform/ProgramDir.h"
#include "recipe/Childwin.h"
#include "recipe/Documents.h"
#include "recipe/RecipeFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

namespace {

QByteArray directions(qsizetype bytes)
{
    const QByteArray line = "Stir the pot slowly and keep tasting as it simmers away.\r\n";
    QByteArray out;
    out.reserve(bytes + line.size());
    while (out.size() < bytes)
        out += line;
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    platform::setProgramDirForTesting(dir.path());
    const QString path = dir.path() + "/big.txt";
    const QByteArray body = directions(20 * 1024 * 1024);
    const QByteArray file =
        QByteArray("1 May 2001\0\0Big soup\0\0water\0\0", 29) + body + QByteArray("\0\0me\0\0", 6);
    {
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(file);
    }

    BenchDialogs dialogs;
    dialogs.openPath = path;
    const long before = peakKiB();
    TMainForm form(dialogs);
    QElapsedTimer clock;
    clock.start();
    form.item("FileOpenItem")->trigger();
    const double ours = clock.nsecsElapsed() / 1e9;
    const long peak = peakKiB();
    if (!form.activeRecipe() || form.activeRecipe()->Memo2->document()->isEmpty()) {
        std::fprintf(stderr, "the recipe did not load\n");
        return 1;
    }

    clock.restart();
    form.item("FileSaveItem")->trigger();
    const double oursSave = clock.nsecsElapsed() / 1e9;

    // Where the save's time goes, for whoever looks into it.
    clock.restart();
    const recipe::RecipeFields fields = form.activeRecipe()->fields();
    const double tFields = clock.nsecsElapsed() / 1e9;
    clock.restart();
    const QByteArray bytes = recipe::recipeBytes(fields);
    const double tBytes = clock.nsecsElapsed() / 1e9;
    clock.restart();
    {
        platform::AtomicFile out(dir.path() + "/split.txt");
        out.open();
        out.write(bytes);
        out.commit();
    }
    const double tWrite = clock.nsecsElapsed() / 1e9;
    std::fprintf(stderr, "save: fields %.4f, bytes %.4f, write %.4f\n", tFields, tBytes, tWrite);

    // The baseline: read the same bytes and put them into a plain text edit.
    clock.restart();
    QPlainTextEdit edit;
    {
        QFile in(path);
        in.open(QIODevice::ReadOnly);
        edit.setPlainText(QString::fromLatin1(in.readAll()));
    }
    const double base = clock.nsecsElapsed() / 1e9;

    clock.restart();
    {
        QSaveFile out(dir.path() + "/baseline.txt");
        out.open(QIODevice::WriteOnly);
        out.write(file);
        out.commit();
    }
    const double baseSave = clock.nsecsElapsed() / 1e9;

    std::printf("BENCH open a recipe with 20 MB of directions|%.4f|%.4f|%ld\n", ours, base, peak);
    std::printf("BENCH save that recipe|%.4f|%.4f|-\n", oursSave, baseSave);
    std::fprintf(stderr, "peak before the main window: %ld KiB; file %lld KiB\n", before,
                 (long long)file.size() / 1024);
    for (TMDIChild* w : form.documents().windows())
        w->rememberFields();
    return 0;
}
