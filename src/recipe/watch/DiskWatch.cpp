#include "recipe/watch/DiskWatch.h"

#include "platform/IoError.h"
#include "platform/RegularFile.h"
#include "recipe/Childwin.h"
#include "recipe/Documents.h"
#include "recipe/RecipeFile.h"
#include "recipe/watch/ChangedBar.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSet>

namespace recipe::watch {
namespace {

// How long the file system stays quiet before the files are looked at: a program that writes a
// file in pieces, or moves the old one aside before it puts the new one in place, is done by
// then.
constexpr int kSettleMs = 150;
// How long a file that has gone from its name is waited for before the window believes it: an
// editor that moves the old file aside (or deletes it) before it writes the new one may take a
// while over a large file or a slow disk, and the window must not follow the old one aside.
constexpr int kConfirmMs = 1000;

const QString kReloaded = QStringLiteral(
    "The file of \"%1\" was changed by another program; its window shows it as it is now.");
const QString kKept = QStringLiteral(
    "The file of \"%1\" was changed by another program; its window keeps your changes.");
const QString kNotRecipe =
    QStringLiteral("The file of \"%1\" was changed by another program and is no longer a recipe; "
                   "its window keeps the recipe.");
const QString kUnreadable = QStringLiteral("The file of \"%1\" could not be read again: %2");

// The recipe in the file at `path`, read as Open reads it, and the stamp of what was read.
struct ReadBack
{
    enum { Loaded, Invalid, Unreadable } outcome = Unreadable;
    RecipeFields fields;
    DiskStamp stamp;
    QString error; // Unreadable: the system's text
};

ReadBack readBack(const QString& path)
{
    ReadBack out;
    errno = 0;
    const auto file = platform::RegularFile::open(path);
    if (!file) {
        out.error = platform::systemText(errno ? errno : EINVAL);
        return out;
    }
    try {
        if (readRecipe(file->descriptor(), out.fields) != ReadOutcome::Loaded) {
            out.outcome = ReadBack::Invalid;
            return out;
        }
        out.stamp = stampOf(*file);
    } catch (const platform::IoError& e) {
        out.error = e.text();
        return out;
    }
    out.outcome = ReadBack::Loaded;
    return out;
}

// Grows or shrinks the window's frame by `height`, so the fields keep their room while the bar
// is shown; a maximised or minimised frame keeps its size.
void growFrame(TMDIChild* window, int height)
{
    QMdiSubWindow* frame = window->frame();
    if (frame && !frame->isMaximized() && !frame->isMinimized())
        frame->resize(frame->width(), frame->height() + height);
}

} // namespace

DiskWatch::DiskWatch(Documents& documents) : QObject(&documents), documents_(documents)
{
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, [this] { lookAll(false); });
    confirm_.setSingleShot(true);
    confirm_.setInterval(kConfirmMs);
    connect(&confirm_, &QTimer::timeout, this, [this] { lookAll(true); });
    const auto changed = [this] { settle_.start(); };
    connect(&files_, &QFileSystemWatcher::fileChanged, this, changed);
    connect(&files_, &QFileSystemWatcher::directoryChanged, this, changed);
}

void DiskWatch::remember(TMDIChild* window, const DiskStamp& stamp)
{
    Watched& state = windows_[window];
    state.stamp = stamp;
    state.told = false;
    hideBar(state);
    rewatch();
}

std::optional<DiskStamp> DiskWatch::known(TMDIChild* window) const
{
    const auto it = windows_.find(window);
    return it == windows_.end() ? std::nullopt : it->stamp;
}

void DiskWatch::forget(TMDIChild* window)
{
    const auto it = windows_.find(window);
    if (it == windows_.end())
        return;
    hideBar(*it);
    windows_.erase(it);
    rewatch();
}

void DiskWatch::rewatch()
{
    QSet<QString> files;
    QSet<QString> folders;
    for (auto it = windows_.cbegin(); it != windows_.cend(); ++it) {
        const TMDIChild* w = it.key();
        if (w->Tag == 0 || w->Label6.isEmpty())
            continue;
        const QFileInfo file(w->Label6);
        files << file.absoluteFilePath();
        folders << file.absolutePath();
    }
    // A file's watch follows its inode: watched again by name, so that the file now under that
    // name is the one watched.
    if (!files_.files().isEmpty())
        files_.removePaths(files_.files());
    QStringList goneFolders;
    for (const QString& f : files_.directories()) {
        if (!folders.contains(f))
            goneFolders << f;
    }
    if (!goneFolders.isEmpty())
        files_.removePaths(goneFolders);
    for (const QString& f : folders) {
        if (!files_.directories().contains(f) && QFileInfo::exists(f))
            files_.addPath(f);
    }
    for (const QString& f : files) {
        if (QFileInfo::exists(f))
            files_.addPath(f);
    }
}

void DiskWatch::lookNow(TMDIChild* window)
{
    check(window, true);
    rewatch();
}

void DiskWatch::lookAll(bool sure)
{
    bool doubt = false;
    for (TMDIChild* w : documents_.windows())
        doubt |= !check(w, sure);
    rewatch();
    if (doubt) {
        confirm_.start();
        emit lookingAgain();
        return;
    }
    confirm_.stop();
    emit looked();
}

bool DiskWatch::check(TMDIChild* window, bool sure, bool afterMove)
{
    const auto it = windows_.find(window);
    if (it == windows_.end() || !it->stamp || window->Tag == 0)
        return true;
    const Look seen = look(*it->stamp, window->Label6);
    switch (seen.change) {
    case Change::None:
        it->stamp = seen.now;
        // The file holds again what the window knew of it: the change the bar told of is gone.
        if (it->told) {
            it->told = false;
            hideBar(*it);
        }
        return true;
    case Change::Unread:
    case Change::Unknown:
        return true; // kept as it is; a save reports what the system says
    case Change::Gone:
        if (!sure)
            return false;
        documents_.fileGone(window->Label6);
        return true;
    case Change::Moved:
        if (!sure)
            return false;
        documents_.fileMoved(window->Label6, seen.movedTo);
        if (!afterMove)
            check(window, sure, true); // its bytes may have changed too
        return true;
    case Change::Rewritten:
        changedElsewhere(window);
        return true;
    }
    return true;
}

bool DiskWatch::changedOnDisk(TMDIChild* window)
{
    const auto it = windows_.find(window);
    if (it == windows_.end() || !it->stamp)
        return QFileInfo::exists(window->Label6);
    Look seen = look(*it->stamp, window->Label6);
    if (seen.change == Change::Moved) {
        documents_.fileMoved(window->Label6, seen.movedTo);
        seen = look(*it->stamp, window->Label6);
    }
    if (seen.change == Change::None)
        it->stamp = seen.now;
    return seen.change == Change::Rewritten || seen.change == Change::Unread;
}

void DiskWatch::changedElsewhere(TMDIChild* window)
{
    Watched& state = windows_[window];
    if (!window->unsaved()) {
        reload(window);
        return;
    }
    if (state.told)
        return;
    state.told = true;
    showBar(window, state);
    emit told(kKept.arg(window->caption()));
}

void DiskWatch::reload(TMDIChild* window)
{
    const ReadBack read = readBack(window->Label6);
    Watched& state = windows_[window];
    switch (read.outcome) {
    case ReadBack::Loaded:
        window->setFields(read.fields);
        window->rememberFields();
        window->chngd = 0;
        window->setCaption(window->Edit2->text());
        remember(window, read.stamp);
        emit told(kReloaded.arg(window->caption()));
        return;
    case ReadBack::Invalid:
        // The window holds the only copy of the recipe now: closing it asks, and Save asks
        // before it writes over that file.
        window->chngd = 1;
        state.told = true;
        hideBar(state);
        emit told(kNotRecipe.arg(window->caption()));
        return;
    case ReadBack::Unreadable:
        emit told(kUnreadable.arg(window->caption(), read.error));
        return;
    }
}

void DiskWatch::showBar(TMDIChild* window, Watched& state)
{
    if (!state.bar) {
        state.bar = new ChangedBar(window);
        if (auto* layout = qobject_cast<QBoxLayout*>(window->layout()))
            layout->insertWidget(0, state.bar);
        // Tab goes on from the last field to the bar's buttons.
        QWidget::setTabOrder(window->Edit3, state.bar->reloadButton());
        QWidget::setTabOrder(state.bar->reloadButton(), state.bar->keepButton());
        connect(state.bar, &ChangedBar::reloadChosen, this, [this, window] { reload(window); });
        connect(state.bar, &ChangedBar::keepChosen, this, [this, window] {
            const auto it = windows_.find(window);
            if (it != windows_.end())
                hideBar(*it);
        });
        state.bar->hide();
    }
    if (!state.bar->isHidden())
        return;
    state.bar->show();
    growFrame(window, state.bar->sizeHint().height());
}

void DiskWatch::hideBar(Watched& state)
{
    if (!state.bar || state.bar->isHidden())
        return;
    // A bar that moves the focus away from it would leave the window without one.
    QWidget* window = state.bar->parentWidget();
    const bool hadFocus = state.bar->isAncestorOf(QApplication::focusWidget());
    const int height = state.bar->sizeHint().height();
    state.bar->hide();
    if (auto* w = qobject_cast<TMDIChild*>(window)) {
        growFrame(w, -height);
        if (hadFocus)
            w->Edit1->setFocus();
    }
}

} // namespace recipe::watch
