#include "book/LiveIndex.h"

#include "book/FolderWatch.h"
#include "book/Reading.h"
#include "platform/Heap.h"

#include <QFile>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>
#include <cstring>
#include <numeric>
#include <sys/stat.h>
#include <utility>

namespace book {
namespace {

constexpr int kTellEveryMs = 100;

} // namespace

LiveIndex::LiveIndex(const QString& programDir, QObject* parent)
    : QObject(parent), dir_(QFile::encodeName(programDir)), index_(dir_),
      watch_(std::make_unique<FolderWatch>())
{
    loader_ = std::make_unique<Loader>(programDir, watch_.get());
    // The loader emits on its worker threads; the batches are taken in on this one.
    connect(loader_.get(), &Loader::found, this,
            qOverload<const Loader::BatchPtr&>(&LiveIndex::apply), Qt::QueuedConnection);
    connect(watch_.get(), &FolderWatch::changed, this, &LiveIndex::folderChanged);
    connect(watch_.get(), &FolderWatch::overflowed, this, &LiveIndex::loadAll);
    tell_.setSingleShot(true);
    tell_.setInterval(kTellEveryMs);
    connect(&tell_, &QTimer::timeout, this, [this] {
        if (std::exchange(changes_, false))
            emit changed();
    });
    recheck_.setInterval(kRecheckMs);
    connect(&recheck_, &QTimer::timeout, this, &LiveIndex::recheck);

    disk_ = std::make_unique<DiskIndex>(programDir);
    save_.setSingleShot(true);
    connect(&save_, &QTimer::timeout, this, &LiveIndex::save);
    // The watcher tells on this thread once the worker has written the file.
    connect(&written_, &QFutureWatcher<void>::finished, this, &LiveIndex::written);
    // The categories are listed while the index is read: their folders' listings, which go by
    // what it holds, are asked for once this thread takes the categories in.
    loadAll();
    read_ = disk_->read(diskPool_);
    if (read_) {
        // What the index knows of each folder, the folders side by side.
        std::vector<std::shared_ptr<KnownFiles>> known(read_->folders.size());
        std::vector<QByteArray> keys(read_->entries.size());
        std::vector<std::string_view> texts(read_->entries.size());
        savedFolders_.resize(known.size());
        std::iota(savedFolders_.begin(), savedFolders_.end(), size_t(0));
        QtConcurrent::blockingMap(&diskPool_, savedFolders_, [&](size_t f) {
            auto files = std::make_shared<KnownFiles>();
            const std::vector<int>& in = read_->inFolder[f];
            files->reserve(qsizetype(in.size()));
            // Backwards: of two entries for one file (no index the book writes has them), the
            // first, as in restore()'s keys.
            for (auto it = in.rbegin(); it != in.rend(); ++it) {
                const IndexEntry& e = read_->entries[size_t(*it)];
                files->insert(e.fileName, {e.stamp, *it});
                keys[size_t(*it)] = fileKey(e.folder, e.fileName);
                texts[size_t(*it)] = e.folded.text;
            }
            known[f] = std::move(files);
        });
        for (size_t f = 0; f < known.size(); ++f)
            onDisk_.insert(read_->folders[f], std::move(known[f]));
        // The search engine as it was saved: the recipes found unchanged need no indexing.
        index_.restore(read_->words, std::move(texts), std::move(keys), read_->mapping);
        // Its recipes made whole as the book holds them (the entries taken apart), while the
        // folders are listed: the first listing that keeps some waits for them.
        savedRecipes_.resize(read_->entries.size());
        recipesMade_ = QtConcurrent::map(&diskPool_, savedFolders_, [this](size_t f) {
            for (int i : read_->inFolder[f])
                savedRecipes_[size_t(i)] =
                    std::make_unique<Recipe>(makeRecipe(std::move(read_->entries[size_t(i)])));
        });
    }
}

LiveIndex::~LiveIndex()
{
    // The readers stop before what they report to goes away; a write stops where it is.
    loader_.reset();
    recipesMade_.waitForFinished();
    stopSaving_ = true;
    written_.waitForFinished();
}

std::shared_ptr<const KnownFiles> LiveIndex::knownOnDisk(const QByteArray& folder)
{
    return onDisk_.take(folder);
}

void LiveIndex::save()
{
    if (!disk_->usable())
        unsaved_ = false; // the book works in memory
    if (!upToDate_ || written_.isRunning() || !unsaved_)
        return;
    unsaved_ = false;
    saving_.clear();
    saving_.reserve(size_t(index_.size()));
    // In name order, each recipe under its place in the file, which the next opening gives it
    // as id: its ids are then in name order already.
    std::vector<int> place(size_t(index_.ids()), -1);
    for (int id : index_.inNameOrder()) {
        const Recipe& r = index_.recipe(id);
        place[size_t(id)] = int(saving_.size());
        saving_.push_back({r.folder, r.fileName, r.stamp, r.name, r.date, r.folded});
    }
    savingWords_ = index_.saveWords(
        [&](int id) { return size_t(id) < place.size() ? place[size_t(id)] : -1; });
    // The file goes to writtenFile_, not into the future: a future keeps its result until it is
    // replaced, and the file's entries (hundreds of megabytes at a million recipes) would stay.
    written_.setFuture(QtConcurrent::run(
        &diskPool_, [this] { writtenFile_ = disk_->write(saving_, savingWords_, stopSaving_); }));
}

void LiveIndex::written()
{
    const std::shared_ptr<const IndexFile> file = std::move(writtenFile_);
    if (file) {
        // The texts are in the file now: what the book held of its own goes.
        for (size_t i = 0; i < saving_.size(); ++i) {
            const IndexEntry& e = saving_[i];
            index_.moveText(fileKey(e.folder, e.fileName), e.folded.keep, file->entries[i].folded);
        }
    }
    // Swapped with empty ones: clear() and assigning an empty string keep what they had reserved.
    std::vector<IndexEntry>().swap(saving_);
    std::string().swap(savingWords_);
    // The texts the book read itself, and what it wrote, go back to the system.
    platform::heap::giveBackSoon();
    if (unsaved_ && upToDate_)
        save_.start();
}

int LiveIndex::total() const
{
    return loader_->queued() - base_;
}

QString LiveIndex::unfollowedWhy() const
{
    const int error = watch_->error();
    return error ? QString::fromLocal8Bit(std::strerror(error)) : QString();
}

void LiveIndex::loadAll()
{
    upToDate_ = false;
    reloadAll_ = true;
    loader_->loadCategories();
}

void LiveIndex::setPlaces(const QList<QByteArray>& folders, const QList<QByteArray>& files)
{
    touched(); // folders and the recipes kept anywhere change below
    for (int i = 1; i < index_.folderCount(); ++i) {
        const QByteArray name = index_.folder(i).fileName;
        if (index_.folderAlive(i) && name.startsWith('/') && name != kElsewhere &&
            !folders.contains(name)) {
            watch_->unwatch(name);
            index_.removeFolder(i);
            unfollowed_.remove(name);
        }
    }
    places_ = folders;
    for (const QByteArray& folder : folders) {
        if (index_.folderOf(folder))
            continue;
        const qsizetype slash = folder.lastIndexOf('/');
        index_.addFolder(folder, QFile::decodeName(folder.mid(slash + 1)));
        upToDate_ = false;
        loader_->loadFolder(folder);
    }
    QSet<QByteArray> wanted;
    for (const QByteArray& file : files)
        wanted.insert(file.mid(1));
    std::optional<int> f = index_.folderOf(kElsewhere);
    if (!f)
        f = index_.addFolder(kElsewhere, QStringLiteral("Elsewhere"));
    index_.keepOnly(*f, [&](const Recipe& r) { return wanted.contains(r.fileName); });
    for (const QByteArray& name : std::as_const(wanted)) {
        if (!elsewhere_.contains(name)) {
            upToDate_ = false;
            loader_->loadFile(kElsewhere, name);
        }
    }
    elsewhere_ = wanted;
    if (!tell_.isActive())
        tell_.start();
}

void LiveIndex::recheckElsewhere()
{
    for (const QByteArray& name : std::as_const(elsewhere_)) {
        upToDate_ = false;
        loader_->loadFile(kElsewhere, name);
    }
}

void LiveIndex::recheck()
{
    // One look at a time: a look that has not ended yet will see what is there.
    if (unfollowed_.isEmpty() || !upToDate_)
        return;
    upToDate_ = false;
    if (unfollowed_.contains(QByteArray()))
        loader_->loadCategories();
    // Now and then every folder is read whole all the same: a file that is no recipe is looked
    // at again only then, and a file system that leaves a folder's stamp as it was when its
    // names change (some network and user-space ones) is followed all the same.
    const bool whole = ++looks_ % kWholeLookEvery == 0;
    for (const QByteArray& folder : std::as_const(unfollowed_)) {
        const std::optional<int> f = index_.folderOf(folder);
        if (f)
            // Only what is gone is named back, unless recipes left out are to be forgotten;
            // a folder that holds the same names as at its last listing is not read again.
            loader_->loadFolder(folder, stampsOf(*f), leftOut_.isEmpty(),
                                whole ? FileStamp() : folderStamps_.value(folder));
    }
}

std::shared_ptr<const KnownFiles> LiveIndex::stampsOf(int folder) const
{
    std::shared_ptr<const KnownFiles>& kept = stamps_[folder];
    if (!kept) {
        auto stamps = std::make_shared<KnownFiles>();
        index_.forEachOf(folder, [&](const Recipe& r) { stamps->insert(r.fileName, {r.stamp}); });
        kept = std::move(stamps);
    }
    return kept;
}

bool LiveIndex::fresh(const QByteArray& key, quint64 seq)
{
    quint64& last = seen_[key];
    if (seq < last)
        return false;
    last = seq;
    return true;
}

void LiveIndex::apply(const Loader::BatchPtr& batch)
{
    delivered_ += batch->jobs;
    for (Found& f : batch->found)
        apply(f);
    if (delivered_ == loader_->queued()) {
        // Listed is searchable: what waits to be indexed is indexed before the loading ends.
        index_.indexAll();
        upToDate_ = true;
        base_ = delivered_;
        // Words that do not load (kept by an earlier form of the search, say) are written
        // anew, even when no recipe changed: else every opening would index the whole book
        // again.
        if (read_ && !index_.restored())
            unsaved_ = true;
        // What the index on disk held has all been listed, or is gone.
        index_.dropUnclaimed();
        recipesMade_.waitForFinished();
        read_.reset();
        savedRecipes_ = std::vector<std::unique_ptr<Recipe>>();
        onDisk_.clear();
        // What the loading held (the batches, the index file's entries) was freed meanwhile.
        if (std::exchange(takenIn_, 0) >= kGiveBackAfter)
            platform::heap::giveBackSoon();
        if (unsaved_)
            save_.start(kSaveAfterMs);
        tell_.stop();
        // A look that found nothing changed leaves the window's lists as they are.
        if (std::exchange(changes_, false))
            emit changed();
        emit upToDate();
    } else if (changes_ && !tell_.isActive()) {
        tell_.start();
    }
    if (unfollowed_.isEmpty())
        recheck_.stop();
    else if (!recheck_.isActive())
        recheck_.start();
}

void LiveIndex::apply(Found& f)
{
    std::visit(
        [&](auto& what) {
            using T = std::decay_t<decltype(what)>;
            if constexpr (std::is_same_v<T, found::Categories>) {
                apply(what);
            } else if constexpr (std::is_same_v<T, found::Listed>) {
                apply(what, f.seq);
            } else if constexpr (std::is_same_v<T, found::Read>) {
                if (fresh(what.key, f.seq)) {
                    leftOut_.remove(what.key);
                    touched();
                    index_.put(std::move(what.recipe), what.key);
                    unsaved_ = true;
                    ++readFromFiles_;
                    ++takenIn_;
                }
            } else if constexpr (std::is_same_v<T, found::Kept>) {
                apply(what, f.seq);
            } else if constexpr (std::is_same_v<T, found::Gone>) {
                if (fresh(what.key, f.seq)) {
                    if (leftOut_.remove(what.key))
                        touched(); // the notice counts it no more
                    if (index_.remove(what.folder, what.fileName)) {
                        unsaved_ = true;
                        touched();
                    }
                }
            } else if constexpr (std::is_same_v<T, found::LeftOut>) {
                if (fresh(what.key, f.seq) && index_.folderOf(what.folder)) {
                    if (index_.remove(what.folder, what.fileName)) {
                        unsaved_ = true;
                        touched();
                    }
                    if (!leftOut_.contains(what.key)) {
                        leftOut_.insert(what.key);
                        touched(); // the notice counts it
                    }
                }
            }
        },
        f.what);
}

void LiveIndex::apply(found::Categories& c)
{
    aliases_ = QSet<QByteArray>(c.aliases.begin(), c.aliases.end());
    follow(QByteArray(), c.followed);
    QSet<QByteArray> present;
    QList<QByteArray> added;
    for (const found::Category& category : std::as_const(c.categories)) {
        present.insert(category.fileName);
        if (!index_.folderOf(category.fileName)) {
            touched();
            index_.addFolder(category.fileName, category.name);
            added << category.fileName;
        }
    }
    for (int i = 1; i < index_.folderCount(); ++i) {
        const QByteArray name = index_.folder(i).fileName;
        // Folders from elsewhere are no categories of the program directory.
        if (index_.folderAlive(i) && !name.startsWith('/') && !present.contains(name)) {
            watch_->unwatch(name);
            unsaved_ = unsaved_ || index_.folder(i).recipes > 0;
            touched();
            index_.removeFolder(i);
            unfollowed_.remove(name);
            forgetLeftOut(name, [](const QByteArray&) { return false; });
        }
    }
    if (reloadAll_) {
        reloadAll_ = false;
        loader_->loadFolder(QByteArray(), knownOnDisk(QByteArray()));
        for (int i = 1; i < index_.folderCount(); ++i) {
            if (index_.folderAlive(i) && index_.folder(i).fileName != kElsewhere)
                loader_->loadFolder(index_.folder(i).fileName,
                                    knownOnDisk(index_.folder(i).fileName));
        }
        recheckElsewhere();
        return;
    }
    for (const QByteArray& name : std::as_const(added))
        loader_->loadFolder(name, knownOnDisk(name));
}

void LiveIndex::apply(const found::Listed& l, quint64 seq)
{
    const std::optional<int> folder = index_.folderOf(l.folder);
    if (!folder)
        return;
    follow(l.folder, l.followed);
    folderStamps_.insert(l.folder, l.folderStamp);
    if (index_.folder(*folder).listable != l.listable) {
        index_.setListable(*folder, l.listable);
        touched();
    }
    if (index_.folder(*folder).recipes == 0 && leftOut_.isEmpty())
        return; // nothing to look through
    if (l.goneOnly) {
        // What the listing named has gone, unless it was seen after the listing.
        for (const QByteArray& name : l.names) {
            if (seen_.value(fileKey(l.folder, name)) <= seq && index_.remove(l.folder, name)) {
                unsaved_ = true;
                touched();
            }
        }
        return;
    }
    const QSet<QByteArray> names(l.names.begin(), l.names.end());
    // What the listing did not hold has gone, unless it was seen after the listing.
    const auto keep = [&](const QByteArray& fileName) {
        return names.contains(fileName) || seen_.value(fileKey(l.folder, fileName)) > seq;
    };
    if (index_.keepOnly(*folder, [&](const Recipe& r) { return keep(r.fileName); }) > 0) {
        unsaved_ = true;
        touched();
    }
    forgetLeftOut(l.folder, keep);
}

void LiveIndex::apply(found::Kept& k, quint64 seq)
{
    const std::optional<int> folder = index_.folderOf(k.folder);
    if (!folder)
        return;
    // A kept recipe comes from its folder's first listing since the book opened: no look at its
    // file numbered lower can come after it (the folder was watched from that listing on), so
    // its number need not be remembered; only a later look taken in already wins over it.
    recipesMade_.waitForFinished();
    int takenNow = 0;
    const std::vector<int>& ids = k.savedIds;
    const auto waiting = [&](size_t i) -> const Recipe* {
        const int id = ids[i];
        return id >= 0 && size_t(id) < savedRecipes_.size() ? savedRecipes_[size_t(id)].get()
                                                            : nullptr;
    };
    for (size_t i = 0; i < ids.size(); ++i) {
        // The recipes were made on other threads, each where the heap put it: what taking one
        // in reads of it (its file's name) is fetched a few recipes ahead, so that this thread
        // does not wait for the memory at each.
        if (const Recipe* ahead = i + 8 < ids.size() ? waiting(i + 8) : nullptr)
            __builtin_prefetch(ahead);
        if (const Recipe* ahead = i + 4 < ids.size() ? waiting(i + 4) : nullptr)
            __builtin_prefetch(ahead->fileName.constData());
        const int id = ids[i];
        if (!waiting(i))
            continue; // handed over already
        std::unique_ptr<Recipe>& recipe = savedRecipes_[size_t(id)];
        if (!seen_.isEmpty() || !leftOut_.isEmpty()) {
            const QByteArray key = fileKey(recipe->folder, recipe->fileName);
            if (seen_.value(key) > seq)
                continue;
            leftOut_.remove(key);
        }
        if (takenNow++ == 0)
            touched();
        index_.putSaved(std::move(recipe), *folder, id);
        ++takenIn_;
    }
}

void LiveIndex::forgetLeftOut(const QByteArray& folder,
                              const std::function<bool(const QByteArray&)>& keep)
{
    const QByteArray prefix = fileKey(folder, {});
    for (auto it = leftOut_.begin(); it != leftOut_.end();) {
        if (it->startsWith(prefix) && !keep(it->mid(prefix.size()))) {
            it = leftOut_.erase(it);
            touched();
        } else
            ++it;
    }
}

void LiveIndex::follow(const QByteArray& folder, bool followed)
{
    if (followed ? unfollowed_.remove(folder) : !unfollowed_.contains(folder)) {
        if (!followed)
            unfollowed_.insert(folder);
        touched(); // the notice counts the folders not followed
    }
}

void LiveIndex::touched()
{
    changes_ = true;
    stamps_.clear();
}

void LiveIndex::folderChanged(const FolderChange& c)
{
    if (c.folder.isEmpty()) {
        // A category made, renamed or removed, or its rights changed; a link to a folder made or
        // removed: the categories are listed again.
        bool category = c.isDir || aliases_.contains(c.name) || index_.folderOf(c.name);
        if (!category && !c.gone) {
            struct stat st;
            const QByteArray path = dir_ + '/' + c.name;
            category = ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        if (category) {
            upToDate_ = false;
            loader_->loadCategories();
            return;
        }
    }
    if (c.isDir || !loader_->candidate(c.folder, c.name))
        return; // folders inside a category are not looked into
    upToDate_ = false;
    loader_->loadFile(c.folder, c.name);
}

} // namespace book
