// Moves one recipe file into a folder with the book's Move to Category command, for the crash
// test to kill at each system call. The move runs between two markers that show in a system call
// trace (access("/mjl-move-begin") and access("/mjl-move-end")). Prints each box shown.
//
//     move_helper RECIPE FOLDER

#include "ScriptedDialogs.h"

#include "collection/Collection.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: move_helper RECIPE FOLDER\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    const QString recipe = QFile::decodeName(argv[1]);
    const QString folder = QFile::decodeName(argv[2]);
    ScriptedDialogs dialogs;
    collection::Collection files(dialogs);

    (void)::access("/mjl-move-begin", F_OK);
    const QString said = files.move({recipe}, folder, QFileInfo(folder).fileName());
    (void)::access("/mjl-move-end", F_OK);

    for (const QString& line : dialogs.messages())
        std::printf("%s\n", qPrintable(line));
    std::printf("%s\n", qPrintable(said));
    std::fflush(stdout);
    ::_exit(0); // no tear-down: the trace ends with the move
}
