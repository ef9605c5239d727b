#pragma once
// The book's index kept on disk, so that a second opening need not read every recipe again. It
// lives in the user's cache folder ($XDG_CACHE_HOME/marjolet, 0700), one file per program
// directory (0600, named after a hash of the directory's path and holding that path), written
// whole beside the old one and renamed over it. It is never the truth: each recipe it holds is
// believed only once its file's size, modification and change times (in nanoseconds) and inode
// are found unchanged. A file that is missing, of another format or directory, cut short, or
// whose bytes do not match their hashes is not used, and the book reads the recipes again; a
// folder that is not private, an index locked by another process, a full or read-only disk
// leave the book working in memory. The folded texts stay in the file, mapped: the page cache
// holds them, not the program.

#include "book/Index.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <memory>
#include <string_view>
#include <vector>

class QThreadPool;

namespace book {

// One recipe as the index file holds it.
struct IndexEntry
{
    QByteArray folder;
    QByteArray fileName;
    FileStamp stamp;
    QString name;
    QString date;
    FoldedRecipe folded; // its text in the mapped file
    int id = -1;         // the recipe's id in the book that saved it: its place in the file
};

// An index file read and checked, mapped.
struct IndexFile
{
    std::vector<IndexEntry> entries;
    std::vector<QByteArray> folders;        // each folder named by the entries, once
    std::vector<std::vector<int>> inFolder; // by folder: the places of its entries
    std::string_view words; // what the search engine held (Index::saveWords), in the mapping
    std::shared_ptr<const void> mapping; // holds the file mapped, as the entries' texts do
};

class DiskIndex
{
public:
    // Finds the program directory's index file and takes its lock.
    explicit DiskIndex(const QString& programDir);
    // Puts the file read at opening back in its place, unless a new one replaced it.
    ~DiskIndex();
    DiskIndex(const DiskIndex&) = delete;
    DiskIndex& operator=(const DiskIndex&) = delete;

    // Whether the index may be read and written: the cache folder is the user's own and
    // private, and no other process holds the lock.
    bool usable() const { return lock_ >= 0; }

    // The index written last, checked on the pool's threads; none when there is none that holds.
    // The caller may take the entries' parts away (the mapping stays while any text is held).
    std::shared_ptr<IndexFile> read(QThreadPool& pool);

    // Writes an index of these recipes, in their order, with what the search engine held for
    // them under their places in that order as ids, and gives it back read; none when it cannot
    // be written (the disk full or read-only) or `stop` is set meanwhile. Safe to call on a
    // worker thread while the object lives.
    std::shared_ptr<const IndexFile> write(const std::vector<IndexEntry>& recipes,
                                           std::string_view words,
                                           const std::atomic<bool>& stop) const;

    // The file's path (for the tests' faults).
    static QString pathFor(const QString& programDir);

private:
    QByteArray dir_;  // the program directory, as the file holds it
    QByteArray base_; // the cache folder and the file's name without its ending
    int lock_ = -1;
    mutable std::atomic<bool> replaced_{false};
};

} // namespace book
