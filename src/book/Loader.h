#pragma once
// Reads the book's folders beside the user interface: a few threads list the program directory
// and its categories and read every recipe file, and hand what they find to the thread that
// made the loader, in the order found. Every piece of work carries a number that grows, so a
// later look at a file always wins over an earlier one that ends after it. Destroying the
// loader stops the work and waits for the threads.

#include "book/Index.h"

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <type_traits>
#include <vector>

namespace book {

class FolderWatch;

struct Found
{
    enum class Kind {
        Categories, // the program directory was listed: `categories`
        Listed,     // `folder` was listed (or could not be: !listable): `names`
        Recipe,     // `recipe` was read from `folder`/`fileName`
        Gone        // `folder`/`fileName` is not a recipe (any more)
    };
    Kind kind;
    quint64 seq = 0;
    QByteArray folder;
    QByteArray fileName;
    QByteArray key; // Recipe and Gone: fileKey(folder, fileName), made beside the user interface
    bool listable = true;
    QList<QByteArray> names;
    QList<QPair<QByteArray, QString>> categories; // file name, shown name
    std::optional<Recipe> recipe;
};

// Found is handed from thread to thread in vectors: moved, never copied.
static_assert(std::is_nothrow_move_constructible_v<Found>);

class Loader : public QObject
{
    Q_OBJECT
public:
    // `watch` (may be null) is told of every folder just before it is listed, so that no change
    // after the listing goes unnoticed.
    Loader(const QString& programDir, FolderWatch* watch, QObject* parent = nullptr);
    ~Loader() override;

    // Lists the program directory, every category and reads every recipe.
    void loadAll();
    // Lists one category (or, empty, the program directory's own files) and reads its recipes.
    void loadFolder(const QByteArray& folder);
    // Reads one file again.
    void loadFile(const QByteArray& folder, const QByteArray& fileName);

    // What was found since the last call, oldest first; `idle` when all the work handed out so
    // far is done and everything found has been taken.
    std::vector<Found> take(bool& idle);
    // Work handed out and work done since the loader was last idle.
    int queued() const { return queued_.load(); }
    int finished() const { return finished_.load(); }

    // Whether the program directory's file of that name is one of the program's own (settings,
    // help, the program itself, a temporary file of a save) rather than a recipe.
    bool ownFile(const QByteArray& fileName) const;

signals:
    // take() has something; sent once until take() is called.
    void found();

private:
    struct Job
    {
        enum class Kind { All, Folder, File } kind;
        QByteArray folder;
        QByteArray fileName;
        quint64 seq;
        bool waiting = false; // a File job in queuedFiles_ until it starts
    };

    void push(Job job);
    void pushListed(const QByteArray& folder, const QList<QByteArray>& names);
    // Moves a thread's findings to out_ and tells the user interface; under lock_.
    void handOver(std::vector<Found>& mine);
    void run();
    void listAll(const Job& job);
    void listFolder(const QByteArray& folder, quint64 seq);
    void readFile(const Job& job);
    void deliver(Found&& f);
    QByteArray pathOf(const QByteArray& folder, const QByteArray& fileName = {}) const;

    const QByteArray dir_;
    const QString dirName_;
    QByteArray programFile_; // the executable's name, when it lives in the program directory
    FolderWatch* watch_;

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::set<QByteArray> queuedFiles_; // files waiting to be read, not yet started
    quint64 seq_ = 0;
    bool stop_ = false;
    std::vector<Found> out_;
    bool told_ = false;
    std::atomic<int> queued_{0};
    std::atomic<int> finished_{0};
    std::atomic<int> held_{0}; // found, not yet handed over
    static thread_local std::vector<Found>* batch_;
    std::vector<std::thread> threads_;
};

} // namespace book
