#include "app/Main.h"

#include "platform/IoError.h"
#include "recipe/Documents.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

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
    // Opened once the drag has ended, so the file manager is not held while boxes show.
    QMetaObject::invokeMethod(
        this, [this, files] { openFiles(files); }, Qt::QueuedConnection);
}
