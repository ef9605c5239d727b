#pragma once
// The book's index kept true: loaded on worker threads, then told of every change in the
// program directory and its categories, in the program or outside it. Where the system gives
// no watch for a folder, the folder is looked at again now and then instead.

#include "book/DiskIndex.h"
#include "book/Index.h"
#include "book/Loader.h"

#include <QFutureWatcher>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <QTimer>
#include <memory>

namespace book {

class FolderWatch;
struct FolderChange;

class LiveIndex : public QObject
{
    Q_OBJECT
public:
    explicit LiveIndex(const QString& programDir, QObject* parent = nullptr);
    ~LiveIndex() override;

    Index& index() { return index_; }
    const Index& index() const { return index_; }

    // Loading progress: work done out of work known, since the loading last ended.
    int done() const { return delivered_ - base_; }
    int total() const;
    // Until everything asked of the loader so far is in the index.
    bool loading() const { return !upToDate_; }

    // Recipes read from their files since the book opened (the others came from the index on
    // disk, unchanged since).
    int readFromFiles() const { return readFromFiles_; }
    // Whether the index on disk is still to be written anew (or is being written).
    bool writing() const { return unsaved_ || written_.isRunning(); }

    // Recipes left out because their path is not UTF-8.
    int leftOut() const { return int(leftOut_.size()); }
    // Folders whose changes the system does not report (no watch could be had for them).
    int unfollowed() const { return int(unfollowed_.size()); }
    // The system's text for why, when unfollowed() is not 0.
    QString unfollowedWhy() const;
    // Looks again at every folder that is not followed, reading only the files that changed.
    void recheck();

    // The places covered beyond the program directory: folders added from anywhere (full
    // paths), each a category named after its last part, and recipe files kept anywhere (full
    // paths), under the folder kElsewhere ("Elsewhere"). Those files are not watched: they are
    // read again by recheckElsewhere().
    void setPlaces(const QList<QByteArray>& folders, const QList<QByteArray>& files);
    void recheckElsewhere();
    static inline const QByteArray kElsewhere = QByteArrayLiteral("/");

    // How often the folders that are not followed are looked at.
    static constexpr int kRecheckMs = 5000;
    // Of those looks, every this many reads each folder whole (see recheck()).
    static constexpr int kWholeLookEvery = 12;
    // How long after a loading ends with changes the index on disk is written anew.
    static constexpr int kSaveAfterMs = 1000;
    // A loading that took in this many recipes gives back to the system what it held once it
    // ends; after fewer, what it held is little and the trim (milliseconds on this thread at
    // 100,000 recipes) would cost more than it gives.
    static constexpr int kGiveBackAfter = 1000;

signals:
    // The index changed (its recipes or folders, or what the notices count); sent at most every
    // tenth of a second while loading, at once when the loading ends. A loading that changes
    // nothing (a look again at folders that are as they were) sends none.
    void changed();
    // A loading ended: everything asked of the loader so far is in the index (after changed(),
    // when it changed anything).
    void upToDate();

private:
    void loadAll();
    void apply(const Loader::BatchPtr& batch);
    void apply(Found& f);
    void apply(found::Categories& c);
    void apply(const found::Listed& l, quint64 seq);
    void apply(found::Kept& k, quint64 seq);
    void folderChanged(const FolderChange& change);
    void follow(const QByteArray& folder, bool followed);
    void forgetLeftOut(const QByteArray& folder,
                       const std::function<bool(const QByteArray&)>& keep);
    // The stamps of a folder's recipes, kept until the index next changes (a look again at
    // a large book that has not changed then makes none anew).
    std::shared_ptr<const KnownFiles> stampsOf(int folder) const;
    // What the index on disk knows of a folder, the first time it is listed.
    std::shared_ptr<const KnownFiles> knownOnDisk(const QByteArray& folder);
    // Writes the index on disk anew, on a worker thread, when it no longer holds the book.
    void save();
    void written();
    // Whether a look at the file of that key numbered `seq` is the latest yet; then remembers it.
    bool fresh(const QByteArray& key, quint64 seq);
    // The index or what the notices count changed: to be told, and the stamps made anew.
    void touched();

    const QByteArray dir_;
    Index index_;
    std::unique_ptr<FolderWatch> watch_;
    std::unique_ptr<Loader> loader_;
    QHash<QByteArray, quint64> seen_; // the number of the last look at each file
    QSet<QByteArray> aliases_;        // categories that are links to folders covered already
    QSet<QByteArray> leftOut_;        // keys of recipes left out
    QSet<QByteArray> unfollowed_;     // folders without a watch
    QHash<QByteArray, FileStamp> folderStamps_; // found::Listed::folderStamp, by folder
    quint64 looks_ = 0;                         // looks again at the unfollowed folders
    mutable QHash<int, std::shared_ptr<const KnownFiles>> stamps_; // by folder, see stampsOf
    QList<QByteArray> places_;                                     // folders added from anywhere
    QSet<QByteArray> elsewhere_; // files kept anywhere, as kElsewhere names them
    bool reloadAll_ = false;     // the next listing of the categories loads every folder again

    // The index on disk: read at opening, written anew when the loading ends with changes.
    std::unique_ptr<DiskIndex> disk_;
    std::shared_ptr<IndexFile> read_; // as read at opening, until the loading ends
    // The recipes read_ holds, made whole when it was read, by saved id: a listing that finds
    // a file unchanged hands its recipe over from here.
    std::vector<std::unique_ptr<Recipe>> savedRecipes_;
    std::vector<size_t> savedFolders_; // read_'s folders, by place
    QFuture<void> recipesMade_;        // savedRecipes_ being made, on diskPool_
    QHash<QByteArray, std::shared_ptr<KnownFiles>> onDisk_; // by folder, not yet listed
    bool unsaved_ = false;                                  // changes the disk does not hold
    int readFromFiles_ = 0;
    int takenIn_ = 0; // recipes taken in by the loading under way
    QTimer save_;
    std::atomic<bool> stopSaving_{false};
    std::vector<IndexEntry> saving_; // what is being written
    std::string savingWords_;        // and what the search engine held for it
    QFutureWatcher<void> written_;
    std::shared_ptr<const IndexFile> writtenFile_; // set by the write, taken when it has ended
    QThreadPool diskPool_;
    int delivered_ = 0; // jobs whose findings are in
    int base_ = 0;      // delivered_ when the loading last ended
    QTimer tell_;
    QTimer recheck_;
    bool changes_ = false;  // not told yet
    bool upToDate_ = false; // everything asked of the loader has been taken in
};

} // namespace book
