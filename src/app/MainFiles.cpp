#include "app/Main.h"

#include "interchange/ImportDialog.h"
#include "interchange/ImportSource.h"
#include "platform/IoError.h"
#include "platform/ProgramDir.h"
#include "recipe/Documents.h"
#include "recipe/RecipeFile.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The local files a drag carries; none when it carries anything else as well.
QStringList localFiles(const QMimeData* data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            return {};
        files << url.toLocalFile();
    }
    return files;
}

// Whether the file is for import rather than Open: not a recipe file (Open loads it), but one of
// the formats import reads. Any other goes to Open, whose boxes say what is wrong with it.
bool forImport(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st
    {
    };
    bool import = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        try {
            recipe::RecipeFields fields;
            if (recipe::readRecipe(fd, fields) != recipe::ReadOutcome::Loaded) {
                QFile file(path);
                import =
                    file.open(QIODevice::ReadOnly) &&
                    interchange::detectFormat(file.read(64 * 1024)) != interchange::Format::Unknown;
            }
        } catch (const platform::IoError&) {
            import = false;
        }
    }
    ::close(fd);
    return import;
}

} // namespace

// Recipe files that come from outside the program's own dialogs: named on the command line,
// dropped on the main window, handed over by a second start.

void TMainForm::bringToFront()
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TMainForm::openFiles(const QStringList& paths)
{
    for (const QString& path : paths) {
        const bool full = documents_->count() >= recipe::kMaxWindows;
        platform::runCommand(dialogs_, [this, &path] { documents_->openPath(path); });
        if (full)
            break; // said once; the rest would only say it again
    }
}

void TMainForm::importFiles(const QStringList& paths)
{
    interchange::ImportDialog dialog(dialogs_, platform::programDir(), this);
    if (!paths.isEmpty())
        dialog.readFiles(paths);
    dialog.exec();
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event)
{
    if (!localFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TMainForm::dragMoveEvent(QDragMoveEvent* event)
{
    if (!localFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event)
{
    const QStringList files = localFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    // Opened once the drag has ended, so the file manager is not held while boxes show. Files
    // that import reads go to the import dialog.
    QMetaObject::invokeMethod(
        this,
        [this, files] {
            QStringList recipes;
            QStringList others;
            for (const QString& f : files)
                (forImport(f) ? others : recipes) << f;
            openFiles(recipes);
            if (!others.isEmpty())
                importFiles(others);
        },
        Qt::QueuedConnection);
}
