#pragma once
// Changes in the folders the book covers, as the kernel reports them (inotify): a file made,
// written, renamed or removed, its rights changed, a folder made, renamed or removed. Folders
// are named as the book names them (empty for the program directory). watch() and unwatch()
// may be called from any thread; the signals come on the thread the object lives in.

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <mutex>

class QSocketNotifier;

namespace book {

class FolderWatch : public QObject
{
    Q_OBJECT
public:
    explicit FolderWatch(QObject* parent = nullptr);
    ~FolderWatch() override;

    // False when the system gives no watching at all.
    bool ok() const { return fd_ >= 0; }
    // Starts watching `path` as `folder` (again, after a rename); false when it cannot.
    bool watch(const QByteArray& folder, const QByteArray& path);
    void unwatch(const QByteArray& folder);

signals:
    // `name` in `folder` changed; `gone` when it was removed or renamed away.
    void changed(const QByteArray& folder, const QByteArray& name, bool isDir, bool gone);
    // Events were lost: everything must be looked at again.
    void overflowed();

private:
    void readEvents();

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    std::mutex lock_;
    QHash<int, QByteArray> folders_; // watch descriptor to folder
};

} // namespace book
