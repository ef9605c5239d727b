#pragma once
// Reads the book's folders on worker threads: the program directory's categories, each folder's
// listing and every recipe file in it. The work is a small list of jobs that readers on a
// private thread pool take one by one; what they find goes back to the loader's own thread in
// batches, over a queued connection. Every job carries a number that grows, so a later look at
// a file always wins over an earlier one that ends after it. Destroying the loader stops the
// work and waits for the readers.

#include "book/Index.h"

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <type_traits>
#include <variant>
#include <vector>

namespace book {

class FolderWatch;

// What the readers find, one piece at a time.
namespace found {

struct Category
{
    QByteArray fileName; // as the file system holds it
    QString name;        // as the list shows it
};

// The program directory's categories. A category that is a link to a folder the book covers
// already (the program directory, or another category) is no category of its own: it is
// named in `aliases`, and what it holds is listed once, under the folder's own name.
struct Categories
{
    QList<Category> categories;
    QList<QByteArray> aliases;
    bool listable = true;
    bool followed = true; // the program directory is watched for changes
};

// A folder's listing: the files in it that may be recipes.
struct Listed
{
    QByteArray folder;
    QList<QByteArray> names;
    // `names` holds only the files known before (see Loader::loadFolder) that the listing no
    // longer holds, not every file it holds.
    bool goneOnly = false;
    bool listable = true;
    bool followed = true; // the folder is watched for changes
    // The folder's own stamp, taken before it was read, when a later look may trust it to say
    // that the folder holds the same names (see Loader::loadFolder); none (size -1) otherwise.
    FileStamp folderStamp;
};

// A recipe read from its file.
struct Read
{
    QByteArray key; // fileKey(folder, fileName), made on the worker thread
    Recipe recipe;
};

// The recipes of one listing whose files are unchanged since the index on disk was saved: the
// ids they had then. The recipes themselves were made from the index when it was read, so that
// nothing is made for them here and taking them in is only handing over.
struct Kept
{
    QByteArray folder;
    std::vector<int> savedIds;
};

// A file that is not a recipe (any more).
struct Gone
{
    QByteArray folder;
    QByteArray fileName;
    QByteArray key;
};

// A recipe that the book leaves out: the bytes of its name, or of its category's, are not
// UTF-8, so no path the program opens could name it.
struct LeftOut
{
    QByteArray folder;
    QByteArray fileName;
    QByteArray key;
};

} // namespace found

struct Found
{
    quint64 seq = 0;
    std::variant<found::Categories, found::Listed, found::Read, found::Kept, found::Gone,
                 found::LeftOut>
        what;
};

// Found is handed from thread to thread in vectors: moved, never copied.
static_assert(std::is_nothrow_move_constructible_v<Found>);

// What the book knows of a file of a folder already: its stamp when last read, and the id of
// the recipe the index on disk holds for it, if any (-1: none).
struct Known
{
    FileStamp stamp;
    int savedId = -1;
};
using KnownFiles = QHash<QByteArray, Known>; // by file name

class Loader : public QObject
{
    Q_OBJECT
public:
    // What the readers hand over at a time: the findings of `jobs` finished jobs.
    struct Batch
    {
        std::vector<Found> found;
        int jobs = 0;
        size_t recipes = 0; // recipes in `found`, a Kept counting each of its own
    };
    using BatchPtr = std::shared_ptr<Batch>;

    // `watch` (may be null) is told of every folder just before it is listed, so that no change
    // after the listing goes unnoticed.
    Loader(const QString& programDir, FolderWatch* watch, QObject* parent = nullptr);
    ~Loader() override;

    // Lists the program directory's categories.
    void loadCategories();
    // Lists one category (or, empty, the program directory's own files) and reads its recipes;
    // with `known`, only the files whose stamp differs from it (the others are found as the
    // index on disk holds them, or not at all).
    // With `goneOnly` (and `known`), the listing names only the known files that are gone: a
    // look again at a large folder that has not changed then hands over next to nothing. With
    // `sameNamesIf` too, the stamp of an earlier listing (found::Listed::folderStamp): while
    // the folder's own stamp is that, it holds the same names, and only the known files are
    // looked at, by name, without reading the folder.
    void loadFolder(const QByteArray& folder, std::shared_ptr<const KnownFiles> known = {},
                    bool goneOnly = false, FileStamp sameNamesIf = {});
    // Reads one file again.
    void loadFile(const QByteArray& folder, const QByteArray& fileName);

    // Jobs handed out since the loader was made, those made by jobs included.
    int queued() const { return queued_.load(); }

    // Whether a file of that name in that folder may be a recipe: not hidden (a save's
    // temporary file begins with a dot), and in the program directory not one of the
    // program's own files (settings, help, the program itself).
    bool candidate(const QByteArray& folder, const QByteArray& fileName) const;

signals:
    // Emitted on a worker thread; connect with Qt::QueuedConnection.
    void found(const book::Loader::BatchPtr& batch);

private:
    struct Job
    {
        enum class Kind { Categories, Folder, File } kind;
        QByteArray folder;
        QByteArray fileName;
        std::shared_ptr<const KnownFiles> known; // Folder: files to read only if changed
        quint64 seq = 0;
        bool waiting = false;  // a File job in WorkList::waitingFiles until it starts
        bool goneOnly = false; // Folder: names only the known files that are gone
        FileStamp sameNamesIf; // Folder, with goneOnly: see loadFolder
    };

    // The work to do, shared by the readers.
    struct WorkList
    {
        std::mutex lock;
        std::deque<Job> jobs;              // guarded by lock
        std::set<QByteArray> waitingFiles; // guarded by lock: File jobs not yet started
        quint64 seq = 0;                   // guarded by lock
        int readers = 0;                   // guarded by lock: readers started, not ended
        bool stop = false;                 // guarded by lock
    };

    void push(std::vector<Job> jobs);
    void work();
    void listCategories(const Job& job, Batch& batch);
    void listFolder(const Job& job, Batch& batch);
    // listFolder's look at the known files by name, the folder's names being the same.
    void lookAtKnown(const Job& job, int dirFd, found::Listed& listed, Batch& batch);
    void readFile(const Job& job, Batch& batch);
    QByteArray pathOf(const QByteArray& folder, const QByteArray& fileName = {}) const;

    const QByteArray dir_;
    QByteArray programFile_; // the executable's name, when it lives in the program directory
    FolderWatch* watch_;
    int most_ = 1; // readers at most
    WorkList work_;
    std::atomic<int> queued_{0};
    QThreadPool pool_;
};

} // namespace book

Q_DECLARE_METATYPE(book::Loader::BatchPtr)
