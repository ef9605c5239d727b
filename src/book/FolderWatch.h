#pragma once
// Changes in the folders the book covers, as the kernel reports them (inotify): a file made,
// written, renamed or removed, its rights changed, a folder made, renamed or removed. Folders
// are named as the book names them (empty for the program directory). watch() and unwatch()
// may be called from any thread; the signals come on the thread the object lives in.
// inotify rather than QFileSystemWatcher: the latter names no file, only that a folder changed.

#include <QByteArray>
#include <QHash>
#include <QMetaType>
#include <QObject>
#include <atomic>
#include <mutex>

class QSocketNotifier;

namespace book {

// One entry of a folder the book covers that changed.
struct FolderChange
{
    QByteArray folder; // as the book names it; empty for the program directory
    QByteArray name;   // the entry within it
    bool isDir = false;
    bool gone = false; // removed, or renamed away
};

class FolderWatch : public QObject
{
    Q_OBJECT
public:
    explicit FolderWatch(QObject* parent = nullptr);
    ~FolderWatch() override;

    // Starts watching `path` as `folder` (again, after a rename); false when it cannot (then
    // error() says why).
    bool watch(const QByteArray& folder, const QByteArray& path);
    void unwatch(const QByteArray& folder);
    // The errno of the last watch that could not be had, or of starting inotify; 0 if none.
    int error() const;

signals:
    void changed(const book::FolderChange& change);
    // Events were lost: everything must be looked at again.
    void overflowed();

private:
    // Starts inotify unless it has started; false (with error_) when it cannot. Under lock_.
    bool start();
    void readEvents();

    std::atomic<int> fd_ = -1; // written under lock_; -1 until inotify starts
    QSocketNotifier* notifier_ = nullptr;
    mutable std::mutex lock_;
    QHash<int, QByteArray> folders_; // guarded by lock_: watch descriptor to folder
    int error_ = 0;                  // guarded by lock_
};

} // namespace book

Q_DECLARE_METATYPE(book::FolderChange)
