#include "app/Main.h"

#include "interchange/ImportDialog.h"
#include "interchange/ImportSource.h"
#include "platform/IoError.h"
#include "platform/ProgramDir.h"
#include "platform/RegularFile.h"
#include "recipe/Documents.h"
#include "recipe/RecipeFile.h"
#include "recovery/Keeper.h"
#include "recovery/RecoverWindow.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>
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
    auto file = platform::RegularFile::open(path);
    if (!file)
        return false;
    try {
        recipe::RecipeFields fields;
        if (recipe::readRecipe(file->descriptor(), fields) == recipe::ReadOutcome::Loaded)
            return false;
        if (::lseek(file->descriptor(), 0, SEEK_SET) != 0)
            return false;
        QByteArray head;
        file->readInto(head, 64 * 1024);
        return interchange::detectFormat(head) != interchange::Format::Unknown;
    } catch (const platform::IoError&) {
        return false;
    }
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

void TMainForm::offerRecovery()
{
    QList<recovery::LeftOver> left = recovery_->folder().takeLeftOvers();
    if (left.isEmpty()) {
        recovery_->folder().release();
        return;
    }
    recoverWindow_ = new recovery::RecoverWindow(*recovery_, std::move(left), dialogs_, this);
    recoverWindow_->setAttribute(Qt::WA_DeleteOnClose);
    recoverWindow_->show();
    recoverWindow_->raise();
    recoverWindow_->activateWindow();
}

recovery::RecoverWindow* TMainForm::recoverWindow() const
{
    return recoverWindow_;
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
