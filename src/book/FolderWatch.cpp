/*
 * Turns inotify events into signals naming a folder and an entry. One descriptor, opened by the
 * constructor or by a later watch() if that failed, serves all watches, and a map under the lock
 * leads from watch descriptor to folder. watch() and unwatch() edit the map on the caller's
 * thread; readEvents() drains the descriptor on the object's own, translates through the map, then
 * emits.
 */
#include "book/FolderWatch.h"

#include <QSocketNotifier>
#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace book {
namespace {

// Without IN_MODIFY a file being written is reported once the writer closes it, not at each write.
// IN_ONLYDIR makes the watch fail on anything but a directory.
constexpr uint32_t kMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                           IN_ATTRIB | IN_ONLYDIR | IN_EXCL_UNLINK;

} // namespace

FolderWatch::FolderWatch(QObject* parent) : QObject(parent)
{
    std::lock_guard lock(lock_);
    start();
}

FolderWatch::~FolderWatch()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool FolderWatch::start()
{
    if (fd_ >= 0)
        return true;
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) {
        error_ = errno;
        return false;
    }
    fd_ = fd;
    // The notifier belongs to this object's thread; watch() may run on another. Events that
    // come before it is made wait in the descriptor.
    QMetaObject::invokeMethod(
        this,
        [this, fd] {
            notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
            connect(notifier_, &QSocketNotifier::activated, this, &FolderWatch::readEvents);
            readEvents();
        },
        Qt::QueuedConnection);
    return true;
}

bool FolderWatch::watch(const QByteArray& folder, const QByteArray& path)
{
    // Under the lock, so that an event of the new watch is never read before it is known.
    std::lock_guard lock(lock_);
    // inotify could not start (the user's instances were all taken): perhaps it can now.
    if (!start())
        return false;
    const int wd = ::inotify_add_watch(fd_, path.constData(), kMask);
    if (wd < 0) {
        error_ = errno;
        return false;
    }
    // A directory already watched gives back the same descriptor, so after a rename this replaces
    // the old folder name.
    folders_.insert(wd, folder);
    return true;
}

int FolderWatch::error() const
{
    std::lock_guard lock(lock_);
    return error_;
}

void FolderWatch::unwatch(const QByteArray& folder)
{
    std::lock_guard lock(lock_);
    for (auto it = folders_.begin(); it != folders_.end();) {
        if (it.value() == folder) {
            ::inotify_rm_watch(fd_, it.key());
            // Events still queued for this descriptor no longer find a folder in readEvents() and
            // are dropped.
            it = folders_.erase(it);
        } else {
            ++it;
        }
    }
}

void FolderWatch::readEvents()
{
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got <= 0)
            return; // EAGAIN: all read
        QList<FolderChange> changes;
        bool lost = false;
        {
            std::lock_guard lock(lock_);
            for (ssize_t at = 0; at < got;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                // len counts the NULs that pad the name: a 16-byte header with len 16 puts the
                // next event 32 bytes on.
                at += ssize_t(sizeof(inotify_event) + e->len);
                if (e->mask & IN_Q_OVERFLOW) {
                    lost = true;
                    continue;
                }
                if (e->mask & IN_IGNORED) {
                    folders_.remove(e->wd);
                    continue;
                }
                if (!e->len)
                    continue;
                const auto folder = folders_.constFind(e->wd);
                if (folder == folders_.constEnd())
                    continue;
                changes.append({.folder = *folder,
                                .name = QByteArray(e->name),
                                .isDir = (e->mask & IN_ISDIR) != 0,
                                .gone = (e->mask & (IN_DELETE | IN_MOVED_FROM)) != 0});
            }
        }
        // Emitted with the lock released, since a slot called directly may call watch() or
        // unwatch(), which take it again.
        if (lost)
            emit overflowed();
        for (const FolderChange& c : changes)
            emit changed(c);
    }
}

} // namespace book
