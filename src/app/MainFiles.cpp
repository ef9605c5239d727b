#include "app/Main.h"

#include "platform/IoError.h"
#include "recipe/Documents.h"

// Recipe files that come from outside the program's own dialogs: named on the command line,
// dropped on the main window, handed over by a second start.

void TMainForm::openFiles(const QStringList& paths)
{
    for (const QString& path : paths) {
        const bool full = documents_->count() >= recipe::kMaxWindows;
        platform::runCommand(dialogs_, [this, &path] { documents_->openPath(path); });
        if (full)
            break; // said once; the rest would only say it again
    }
}
