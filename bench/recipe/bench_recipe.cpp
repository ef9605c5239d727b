// Opening and saving a recipe whose directions are 20 MB, through the program's own commands,
// against a minimal harness doing the same work with plain Qt in the same run: once in
// Windows-1252, once in UTF-8 behind the byte-order mark (Russian, Polish and an emoji on every
// line). Each form runs in a process of its own, so that each reports its own peak memory.

#include "../support/BenchDialogs.h"
#include "../support/Peak.h"
#include "app/Main.h"
#include "platform/AtomicFile.h"
#include "platform/DesktopEntry.h"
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
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray directions(const QByteArray& line, qsizetype bytes)
{
    QByteArray out;
    out.reserve(bytes + line.size());
    while (out.size() < bytes)
        out += line;
    return out;
}

struct Form
{
    const char* name; // in the scenario's label
    QByteArray file;
    QString (*baselineText)(const QByteArray& file);
};

Form windows1252()
{
    const QByteArray body =
        directions("Stir the pot slowly and keep tasting as it simmers away.\r\n", 20 << 20);
    return {"",
            QByteArray("1 May 2001\0\0Big soup\0\0water\0\0", 29) + body +
                QByteArray("\0\0me\0\0", 6),
            [](const QByteArray& file) { return QString::fromLatin1(file); }};
}

Form utf8()
{
    const char8_t line[] = u8"Помешивайте медленно ложкой, łyżką drewnianą, и пробуйте "
                           u8"🥟.\r\n";
    const QByteArray body = directions(QByteArray(reinterpret_cast<const char*>(line)), 20 << 20);
    const char8_t head[] = u8"\uFEFF1 мая 2001\0\0Пельмени\0\0вода\0\0";
    return {" in UTF-8",
            QByteArray(reinterpret_cast<const char*>(head), sizeof head - 1) + body +
                QByteArray("\0\0me\0\0", 6),
            [](const QByteArray& file) { return QString::fromUtf8(file.mid(3)); }};
}

int run(int argc, char** argv, const Form& form)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    platform::setProgramDirForTesting(dir.path());
    // The main window registers its application path; a benchmark leaves the machine's alone.
    platform::setApplicationsDirForTesting(dir.path() + "/apps");
    const QString path = dir.path() + "/big.txt";
    {
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(form.file);
    }

    BenchDialogs dialogs;
    dialogs.openPath = path;
    const long before = peakKiB();
    TMainForm window(dialogs);
    QElapsedTimer clock;
    clock.start();
    window.item("FileOpenItem")->trigger();
    const double ours = clock.nsecsElapsed() / 1e9;
    const long peak = peakKiB();
    if (!window.activeRecipe() || window.activeRecipe()->Memo2->document()->isEmpty()) {
        std::fprintf(stderr, "the recipe did not load\n");
        return 1;
    }

    clock.restart();
    window.item("FileSaveItem")->trigger();
    const double oursSave = clock.nsecsElapsed() / 1e9;
    QFile saved(path);
    saved.open(QIODevice::ReadOnly);
    if (saved.readAll() != form.file) {
        std::fprintf(stderr, "the save did not write the same bytes\n");
        return 1;
    }

    // Where the save's time goes, for whoever looks into it.
    clock.restart();
    const recipe::RecipeFields fields = window.activeRecipe()->fields();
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
    std::fprintf(stderr, "save%s: fields %.4f, bytes %.4f, write %.4f\n", form.name, tFields,
                 tBytes, tWrite);

    // The baseline: read the same bytes and put them into a plain text edit.
    clock.restart();
    QPlainTextEdit edit;
    {
        QFile in(path);
        in.open(QIODevice::ReadOnly);
        edit.setPlainText(form.baselineText(in.readAll()));
    }
    const double base = clock.nsecsElapsed() / 1e9;

    clock.restart();
    {
        QSaveFile out(dir.path() + "/baseline.txt");
        out.open(QIODevice::WriteOnly);
        out.write(form.file);
        out.commit();
    }
    const double baseSave = clock.nsecsElapsed() / 1e9;

    std::printf("BENCH open a recipe with 20 MB of directions%s|%.4f|%.4f|%ld\n", form.name, ours,
                base, peak);
    std::printf("BENCH save that recipe%s|%.4f|%.4f|-\n", form.name, oursSave, baseSave);
    std::fprintf(stderr, "peak before the main window: %ld KiB; file %lld KiB\n", before,
                 (long long)form.file.size() / 1024);
    std::fflush(stdout);
    for (TMDIChild* w : window.documents().windows())
        w->rememberFields();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The UTF-8 form in a child process, before anything of Qt exists, then Windows-1252 here.
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0)
        std::_Exit(run(argc, argv, utf8()));
    int status = 0;
    ::waitpid(child, &status, 0);
    const int rc = run(argc, argv, windows1252());
    return rc != 0 ? rc : (WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}
