#include "book/FolderWatch.h"

#include <QSocketNotifier>
#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace book {
namespace {

constexpr uint32_t kMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                           IN_ATTRIB | IN_ONLYDIR | IN_EXCL_UNLINK;

} // namespace

FolderWatch::FolderWatch(QObject* parent) : QObject(parent)
{
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0)
        return;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &FolderWatch::readEvents);
}

FolderWatch::~FolderWatch()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool FolderWatch::watch(const QByteArray& folder, const QByteArray& path)
{
    if (fd_ < 0)
        return false;
    // Under the lock, so that an event of the new watch is never read before it is known.
    std::lock_guard lock(lock_);
    const int wd = ::inotify_add_watch(fd_, path.constData(), kMask);
    if (wd < 0)
        return false;
    folders_.insert(wd, folder);
    return true;
}

void FolderWatch::unwatch(const QByteArray& folder)
{
    std::lock_guard lock(lock_);
    for (auto it = folders_.begin(); it != folders_.end();) {
        if (it.value() == folder) {
            ::inotify_rm_watch(fd_, it.key());
            it = folders_.erase(it);
        } else {
            ++it;
        }
    }
}

void FolderWatch::readEvents()
{
    alignas(inotify_event) char buffer[64 * 1024];
    struct Change
    {
        QByteArray folder, name;
        bool isDir, gone;
    };
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got <= 0)
            return; // EAGAIN: all read
        QList<Change> changes;
        bool lost = false;
        {
            std::lock_guard lock(lock_);
            for (ssize_t at = 0; at < got;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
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
                changes.append({*folder, QByteArray(e->name), (e->mask & IN_ISDIR) != 0,
                                (e->mask & (IN_DELETE | IN_MOVED_FROM)) != 0});
            }
        }
        if (lost)
            emit overflowed();
        for (const Change& c : changes)
            emit changed(c.folder, c.name, c.isDir, c.gone);
    }
}

} // namespace book
