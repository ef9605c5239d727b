// Writes a recovery file the way the program does, for the crash test to kill at each system
// call: a recovery file of an older text is there first, then the newer one is written over it
// between two markers that show in a system call trace (access("/mjl-recovery-begin") and
// access("/mjl-recovery-end")). Prints the system's text if the write failed.
//
//     recovery_helper FOLDER

#include "platform/IoError.h"
#include "recovery/Folder.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: recovery_helper FOLDER\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    recovery::Folder folder(QFile::decodeName(argv[1]));
    if (!folder.usable()) {
        std::fprintf(stderr, "%s\n", qPrintable(folder.why()));
        return 3;
    }
    recovery::Record record{.fields = {.name = QStringLiteral("Tea"),
                                       .ingredients = QStringLiteral("Water\r\nMint"),
                                       .directions = QStringLiteral("Boil")},
                            .path = QStringLiteral("/recipes/tea.txt"),
                            .bound = true,
                            .typedAt = 1767225600000};
    folder.write(1, record);
    record.fields.directions = QStringLiteral("Boil, then steep for five minutes.");
    record.typedAt += 4000;

    (void)::access("/mjl-recovery-begin", F_OK);
    try {
        folder.write(1, record);
    } catch (const platform::IoError& e) {
        std::printf("%s\n", qPrintable(e.text()));
    }
    (void)::access("/mjl-recovery-end", F_OK);
    std::fflush(stdout);
    ::_exit(0); // no tear-down: the trace ends with the write
}
