/*
 * Makes the recipe windows and moves recipes between them and their files. A window is bound to a
 * file by Tag and Label6 together, while the disk watch keeps a stamp of what the file last held.
 * Loading and saving go through LoadRecipe and write, and the binding, the saved copies and the
 * stamp change only after the file work has succeeded. Two lists hold the open windows, one by
 * creation and one by activation; forget takes a closing window out of both. When a file moves,
 * vanishes or comes back, the windows are found by path and bound anew.
 */
#include "recipe/Documents.h"

#include "platform/AtomicFile.h"
#include "platform/Dialogs.h"
#include "platform/IoError.h"
#include "platform/ProgramDir.h"
#include "platform/RegularFile.h"
#include "recipe/Arrange.h"
#include "recipe/Childwin.h"
#include "recipe/SaveName.h"
#include "recipe/watch/DiskWatch.h"
#include "spelling/PersonalWords.h"

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <sys/stat.h>

namespace recipe {
namespace {

const QString kOpenTitle = QStringLiteral("Open File");
const QString kOpenFilter = QStringLiteral("Text Files (*.txt)|*.txt|All files (*.*)|*.*");
const QString kSaveTitle = QStringLiteral("Save File As...");
const QString kSaveFilter = QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
const QString kExtension = QStringLiteral("txt");

const QString kTooMany =
    QStringLiteral("Too many windows open, please close one before trying this operation again.");
const QString kCannotRead =
    QStringLiteral("File could not be read from!  Please make sure the file exists.");
const QString kInvalid =
    QStringLiteral("File cannot be opened!  Invalid format (it may not be an MJL record).");
const QString kCannotSave = QStringLiteral("An error occurred while saving.");
const QString kReplaceChanged =
    QStringLiteral("The file was changed by another program since you opened it. Replace it?");

} // namespace

Documents::Documents(QMdiArea& area, platform::Dialogs& dialogs)
    : area_(area), dialogs_(dialogs), speller_(spelling::Speller::installedFolders(),
                                               spelling::personalWordsPath(platform::programDir())),
      watch_(new watch::DiskWatch(*this))
{
    connect(watch_, &watch::DiskWatch::told, this, &Documents::told);
    // Closing the active window activates the one used before it (the one behind it), as the
    // user expects, instead of the next one made.
    area_.setActivationOrder(QMdiArea::ActivationHistoryOrder);
    connect(&area_, &QMdiArea::subWindowActivated, this, &Documents::activated);
}

TMDIChild* Documents::NewRecipeWindow(const QString& caption)
{
    // Checked before anything is made, so a refusal leaves nothing to undo.
    if (count() >= kMaxWindows) {
        dialogs_.error(kTooMany);
        return nullptr;
    }
    // The newest window still open, where the new one is placed from: one title bar down and
    // right of it, so every title stays in sight.
    std::optional<QRect> last;
    int step = 1;
    if (!windows_.isEmpty()) {
        QMdiSubWindow* f = windows_.last()->frame();
        // A minimised or maximised frame has no ordinary place to step from, so `last` stays empty
        // and the new window goes to the top left.
        if (f && !f->isMinimized() && !f->isMaximized()) {
            last = f->geometry();
            // The top margin is the height of the frame's title bar. At least 1 keeps two windows
            // from landing on the same spot if the style reports no margin.
            step = std::max(1, f->contentsMargins().top());
        }
    }
    auto* window = new TMDIChild(*this);
    // A fixed border with a system menu and minimise and maximise buttons: the user cannot drag
    // its size, but minimises, maximises and restores it. Once a hint is given the frame shows
    // only the hints given, so every one is named.
    QMdiSubWindow* frame =
        area_.addSubWindow(window, Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                       Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint |
                                       Qt::MSWindowsFixedSizeDialogHint);
    // The frame deletes itself and the recipe window in it once closed, so a TMDIChild pointer
    // must not be used after a close that was accepted.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    window->setCaption(caption);
    windows_.append(window);
    // Listed before the frame is shown, because activated ignores windows that are not in
    // windows_.
    activation_.prepend(window);
    connect(window, &TMDIChild::closed, this, &Documents::forget);
    // After an ordinary close this is the second call, and forget returns at once. By now the
    // recipe window's own part is already destroyed, so the pointer serves only as a key.
    connect(window, &QObject::destroyed, this,
            [this, window] { forget(window); }); // torn down without a close
    // Its own size and place, which a window that opens maximised (as it does while the others
    // are) is restored to.
    const QRect area = area_.viewport()->rect();
    frame->resize(frame->sizeHint());
    frame->move(cascadePlace(area, last, frame->size(), step));
    frame->show();
    if (!frame->isMaximized()) {
        // Sized again once shown, so its fields are laid out against the real size at once
        // (sized only before, the scroll area keeps a scroll bar from its first, smaller layout
        // until the event loop runs again).
        frame->resize(frame->sizeHint() * 2);
        // Resizing to the size a frame already has does nothing, so the detour through twice the
        // size is what makes this a real change.
        frame->resize(frame->sizeHint());
        frame->move(cascadePlace(area, last, frame->size(), step));
    }
    area_.setActiveSubWindow(frame);
    window->Edit1->setFocus();
    emit windowsChanged();
    return window;
}

QList<QMdiSubWindow*> Documents::frames(const QList<TMDIChild*>& windows)
{
    QList<QMdiSubWindow*> out;
    for (TMDIChild* w : windows) {
        if (QMdiSubWindow* f = w->frame())
            out << f;
    }
    return out;
}

void Documents::activated(QMdiSubWindow* frame)
{
    // Qt also signals a null frame when no sub-window is active. Ignoring it keeps the last active
    // recipe as the answer of active(), so commands still have a window to work on.
    if (!frame)
        return;
    auto* window = qobject_cast<TMDIChild*>(frame->widget());
    // A window that forget has already dropped must not get back into activation_ through a late
    // signal.
    if (!window || !windows_.contains(window))
        return;
    activation_.removeOne(window);
    activation_.prepend(window);
    emit windowsChanged();
}

void Documents::forget(TMDIChild* window)
{
    // The removal is also the test for a second call: only the first one goes on to clear the
    // other records and emit windowsChanged.
    if (!windows_.removeOne(window))
        return;
    gone_.remove(window);
    watch_->forget(window);
    activation_.removeOne(window);
    emit windowsChanged();
}

TMDIChild* Documents::active() const
{
    return activation_.isEmpty() ? nullptr : activation_.first();
}

QList<TMDIChild*> Documents::windows() const
{
    return windows_;
}

QList<TMDIChild*> Documents::byActivation() const
{
    return activation_;
}

bool Documents::CloseAllWindows()
{
    // Works on a copy, since each accepted close makes forget take a window out of activation_
    // during the loop.
    const QList<TMDIChild*> order = activation_;
    for (qsizetype i = order.size() - 1; i >= 0; --i) {
        TMDIChild* window = order[i];
        if (!windows_.contains(window))
            continue;
        QMdiSubWindow* frame = window->frame();
        // Closing the frame passes the close on to the recipe window, where FormClose may ask and
        // refuse. A refusal ends the loop with the windows closed so far staying closed.
        const bool closed = frame ? frame->close() : window->close();
        if (!closed)
            return false;
    }
    return true;
}

void Documents::newUntitled()
{
    NewRecipeWindow(QStringLiteral("Untitled") + QString::number(count() + 1));
}

void Documents::closeActive()
{
    if (TMDIChild* window = active()) {
        if (QMdiSubWindow* frame = window->frame())
            frame->close();
    }
}

void Documents::OpenRecipe()
{
    const auto path = dialogs_.openFile({kOpenTitle, kOpenFilter, kExtension, QDir::currentPath()});
    if (!path)
        return;
    openPath(*path, IfOpen::OpenAgain);
}

TMDIChild* Documents::openPath(const QString& path, IfOpen ifOpen)
{
    if (ifOpen == IfOpen::BringToFront) {
        if (TMDIChild* open = windowFor(path)) {
            bringToFront(open);
            return open;
        }
    }
    // The window comes before the load, as LoadRecipe fills it or closes it. Until the recipe's
    // name is known, the path serves as its caption.
    TMDIChild* window = NewRecipeWindow(path);
    if (!window)
        return nullptr;
    switch (LoadRecipe(window, path)) {
    case LoadOutcome::Invalid:
        return nullptr; // the window is gone
    case LoadOutcome::Loaded:
        // Bound to the file only once it has loaded, so an unread file is never overwritten.
        window->Tag = 1;
        window->setCaption(window->Edit2->text());
        window->Label6 = path;
        // LoadRecipe gave the watch its stamp while Label6 was not yet set, so the watch has to
        // look again now that the path is known.
        watch_->rewatch();
        emit fileUsed(path);
        break;
    case LoadOutcome::Aborted:
    // The window stays open with Tag still 0, so its first save asks for a name and cannot touch
    // the file that was not read.
    case LoadOutcome::Failed:
        window->setCaption(window->Edit2->text());
        break;
    }
    return window;
}

TMDIChild* Documents::windowFor(const QString& path) const
{
    struct stat wanted
    {
    };
    // Device and inode numbers identify the file itself, so a symbolic or hard link to it matches
    // too. Names are compared only when one of the two files cannot be examined.
    const bool known = ::stat(QFile::encodeName(path).constData(), &wanted) == 0;
    // Makes the path absolute and removes dots and doubled slashes: in /home/a, "../b.txt" becomes
    // "/home/b.txt".
    const QString clean = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    for (TMDIChild* window : windows_) {
        if (window->Tag == 0 || window->Label6.isEmpty())
            continue;
        struct stat st
        {
        };
        if (known && ::stat(QFile::encodeName(window->Label6).constData(), &st) == 0) {
            if (st.st_dev == wanted.st_dev && st.st_ino == wanted.st_ino)
                return window;
        } else if (QDir::cleanPath(QDir::current().absoluteFilePath(window->Label6)) == clean) {
            return window;
        }
    }
    return nullptr;
}

QList<TMDIChild*> Documents::boundTo(const QString& path) const
{
    // Compares names alone and never asks the disk, so it also works after the file has been moved
    // or deleted. Unlike windowFor, it does not see through links.
    const QString clean = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    QList<TMDIChild*> out;
    for (TMDIChild* window : windows_) {
        if (window->Tag != 0 &&
            QDir::cleanPath(QDir::current().absoluteFilePath(window->Label6)) == clean)
            out << window;
    }
    return out;
}

void Documents::fileMoved(const QString& from, const QString& to)
{
    // The matches are collected before any Label6 changes, and the watch looks again only once all
    // of them carry the new path.
    const QList<TMDIChild*> bound = boundTo(from);
    for (TMDIChild* window : bound)
        window->Label6 = to;
    watch_->rewatch();
    if (!bound.isEmpty())
        emit told(QStringLiteral("\"%1\" is now kept in %2.").arg(bound.first()->caption(), to));
}

void Documents::fileGone(const QString& path)
{
    const QList<TMDIChild*> bound = boundTo(path);
    for (TMDIChild* window : bound) {
        // Keeps the path and the flag before the lines below overwrite them; filePutInPlace needs
        // both to undo this.
        gone_.insert(window, {window->Label6, window->chngd});
        watch_->forget(window);
        window->Tag = 0;
        window->Label6.clear();
        window->chngd = 1; // closing asks, and Save asks for a name
    }
    if (!bound.isEmpty())
        emit told(QStringLiteral("The file of \"%1\" is gone; its window keeps the recipe as "
                                 "an unsaved one.")
                      .arg(bound.first()->caption()));
}

void Documents::filePutInPlace(const QString& path)
{
    // Windows still bound to the name only need a fresh look at the disk. The loop below deals
    // with those that fileGone unbound.
    for (TMDIChild* window : boundTo(path))
        watch_->lookNow(window);
    const QString clean = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    for (TMDIChild* window : std::as_const(windows_)) {
        const auto gone = gone_.constFind(window);
        // A window saved under another name since then has Tag 1 again and stays with its new
        // file, even though its entry in gone_ remains.
        if (gone == gone_.cend() || window->Tag != 0 ||
            QDir::cleanPath(QDir::current().absoluteFilePath(gone->path)) != clean)
            continue;
        // Only the recipe the window last read or wrote: any other is no file of this window's.
        const auto file = platform::RegularFile::open(path);
        RecipeFields fields;
        watch::DiskStamp stamp;
        try {
            // A file that is missing, unreadable or no recipe is passed over without a box, and
            // the window stays unsaved.
            if (!file || readRecipe(file->descriptor(), fields) != ReadOutcome::Loaded)
                continue;
            // Taken from the same open file as the fields, so stamp and content belong together
            // even if the path is replaced meanwhile.
            stamp = watch::stampOf(*file);
        } catch (const platform::IoError&) {
            continue;
        }
        // Built from the saved copies, not the visible fields, so what the user typed since does
        // not prevent a match.
        const RecipeFields known{.date = window->Edit11,
                                 .name = window->Edit22,
                                 .ingredients = window->Memo11,
                                 .directions = window->Memo22,
                                 .from = window->Edit33};
        if (fields != known)
            continue;
        window->Tag = 1;
        window->Label6 = gone->path;
        // Takes back the 1 that fileGone set. Typing done since then still counts, because
        // unsaved() also compares the fields.
        window->chngd = gone->chngd;
        // Erasing ends the life of the iterator, so the path and flag are read from it first.
        gone_.erase(gone);
        watch_->remember(window, stamp);
        emit told(QStringLiteral("\"%1\" is kept in %2 again.").arg(window->caption(), path));
    }
}

std::optional<watch::DiskStamp> Documents::knownStamp(TMDIChild* window) const
{
    return watch_->known(window);
}

void Documents::rememberStamp(TMDIChild* window, const watch::DiskStamp& stamp)
{
    watch_->remember(window, stamp);
}

void Documents::recipeRenamed(const QString& path, const QString& name)
{
    for (TMDIChild* window : boundTo(path)) {
        // Must be compared before Edit22 takes the new name. A name the user has edited stays in
        // the window and, differing from the new saved copy, still counts as unsaved.
        if (window->Edit2->text() == window->Edit22)
            window->Edit2->setText(name);
        window->Edit22 = name;
        window->setCaption(window->Edit2->text());
        // The file now holds the new name: what the window knows of it is taken again.
        if (const auto file = platform::RegularFile::open(path)) {
            // If the file cannot be read, the window simply keeps its earlier stamp.
            try {
                watch_->remember(window, watch::stampOf(*file));
            } catch (const platform::IoError&) {
            }
        }
    }
}

void Documents::bringToFront(TMDIChild* window)
{
    QMdiSubWindow* frame = window->frame();
    if (!frame)
        return;
    // Only a minimised frame is restored; showNormal on a maximised one would shrink it.
    if (frame->isMinimized())
        frame->showNormal();
    area_.setActiveSubWindow(frame);
    QWidget* main = area_.window();
    main->raise();
    main->activateWindow();
}

SaveOutcome Documents::SaveChanges(TMDIChild* window)
{
    if (!window)
        return SaveOutcome::Cancelled;
    if (window->Tag == 0) {
        // A cancelled or failed Save As changes nothing, so closing still asks.
        return SaveAsChanges(window);
    }
    // Another program's changes are written over only when the user says so; No leaves the
    // file and the window as they are.
    if (watch_->changedOnDisk(window) &&
        dialogs_.message(platform::BoxKind::Confirm, kReplaceChanged, platform::Buttons::YesNo) !=
            platform::Answer::Yes)
        return SaveOutcome::Cancelled;
    // On failure the saved copies, caption and stamp all stay as they were, so closing the window
    // still asks.
    const auto stamp = write(window, window->Label6);
    if (!stamp)
        return SaveOutcome::Failed;
    window->setCaption(window->Edit2->text());
    window->rememberFields();
    watch_->remember(window, *stamp);
    emit fileUsed(window->Label6);
    return SaveOutcome::Saved;
}

SaveOutcome Documents::SaveAsChanges(TMDIChild* window)
{
    if (!window)
        return SaveOutcome::Cancelled;
    const auto path =
        dialogs_.saveFile({kSaveTitle, kSaveFilter, kExtension, QDir::currentPath(),
                           proposedFileName(window->Edit2->text(), QStringLiteral(".txt"))});
    if (!path)
        return SaveOutcome::Cancelled;
    const auto stamp = write(window, *path);
    if (!stamp)
        return SaveOutcome::Failed;
    // Bound only after the write, so a failed Save As leaves the window with the file it had.
    // rememberFields emits remembered, and by then Tag and Label6 already name the new file.
    window->Tag = 1;
    window->setCaption(window->Edit2->text());
    window->Label6 = *path;
    window->rememberFields();
    watch_->remember(window, *stamp);
    emit fileUsed(*path);
    return SaveOutcome::Saved;
}

bool Documents::WriteRecipe(TMDIChild* window, const QString& path)
{
    // Leaves the window's binding, saved copies and stamp alone; only the file is written.
    return write(window, path).has_value();
}

std::optional<watch::DiskStamp> Documents::write(TMDIChild* window, const QString& path)
{
    if (!window)
        return std::nullopt;
    platform::AtomicFile file(path);
    if (!file.open()) {
        dialogs_.error(kCannotSave);
        return std::nullopt;
    }
    watch::BytesHash hash;
    try {
        // Each piece is hashed as it is written, so the stamp describes exactly these bytes
        // without reading the file back. An IoError skips the commit.
        writeRecipeBytes(window->fields(), [&file, &hash](QByteArrayView piece) {
            file.write(piece);
            hash.add(piece);
        });
        file.commit();
    } catch (const platform::IoError& e) {
        dialogs_.systemError(e.text());
        return std::nullopt;
    }
    struct stat status
    {
    };
    // The status recorded at the commit is preferred, since a later look at the path could find
    // another program's file there.
    if (file.committedStatus())
        status = *file.committedStatus();
    else
        (void)::stat(QFile::encodeName(path).constData(), &status);
    return watch::DiskStamp::of(status, hash.result());
}

LoadOutcome Documents::LoadRecipe(TMDIChild* window, const QString& path)
{
    // A regular file only: a device or pipe could block or never end.
    std::optional<platform::RegularFile> file;
    while (!(file = platform::RegularFile::open(path))) {
        if (dialogs_.message(platform::BoxKind::Error, kCannotRead,
                             platform::Buttons::AbortRetry) != platform::Answer::Retry) {
            // The saved copies are set from the fields as they stand, so closing this window does
            // not ask about a recipe that was never read.
            window->rememberFields();
            return LoadOutcome::Aborted;
        }
    }
    RecipeFields fields;
    ReadOutcome outcome;
    watch::DiskStamp stamp;
    try {
        outcome = readRecipe(file->descriptor(), fields);
        if (outcome == ReadOutcome::Loaded)
            stamp = watch::stampOf(*file);
    } catch (const platform::IoError& e) {
        dialogs_.systemError(e.text());
        return LoadOutcome::Failed;
    }
    // Closes the file before a box can keep it open while waiting for the user.
    file.reset();
    if (outcome == ReadOutcome::InvalidFormat) {
        dialogs_.error(kInvalid);
        // The accepted close makes forget drop the window, so callers must not use the pointer
        // after Invalid.
        if (QMdiSubWindow* frame = window->frame())
            frame->close();
        return LoadOutcome::Invalid;
    }
    window->setFields(fields);
    // The saved copies are read back from the fields, not from the file, so a field that alters
    // text as it is set does not make the window look changed.
    window->rememberFields();
    watch_->remember(window, stamp);
    return LoadOutcome::Loaded;
}

} // namespace recipe
