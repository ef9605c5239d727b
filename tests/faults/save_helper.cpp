// Saves a recipe the way the user does, for the crash test to kill at each system call: the main
// window opens the recipe file named on the command line, the directions change, and the Save
// command writes it back. The save runs between two markers that show in a system call trace
// (access("/mjl-save-begin") and access("/mjl-save-end")). Prints each box the program showed.
//
//     save_helper RECIPE PROGRAM-DIR

#include "Fixture.h"

#include "platform/DesktopEntry.h"
#include "platform/ProgramDir.h"

#include <QApplication>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: save_helper RECIPE PROGRAM-DIR\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString recipe = QFile::decodeName(argv[1]);
    platform::setProgramDirForTesting(QFile::decodeName(argv[2]));
    platform::setApplicationsDirForTesting(QFile::decodeName(argv[2]));
    // Recovery files, if a box brings one about, stay in the test's folder too.
    qputenv("XDG_STATE_HOME", QByteArray(argv[2]) + "/state");

    ScriptedDialogs dialogs;
    TMainForm form(dialogs);
    dialogs.answerOpen(recipe);
    form.item(QStringLiteral("FileOpenItem"))->trigger();
    TMDIChild* window = form.activeRecipe();
    if (!window) {
        std::fprintf(stderr, "the recipe did not open\n");
        return 3;
    }
    window->Memo2->setText(QStringLiteral("Boil, then steep for five minutes."));
    dialogs.answer(platform::Answer::Ok); // the box of a failed save, if one comes

    (void)::access("/mjl-save-begin", F_OK);
    form.item(QStringLiteral("FileSaveItem"))->trigger();
    (void)::access("/mjl-save-end", F_OK);

    for (const QString& line : dialogs.messages())
        std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
    ::_exit(0); // no tear-down: the trace ends with the save
}
