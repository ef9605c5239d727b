#include "book/Loader.h"

#include "book/FilePath.h"

#include "book/FolderWatch.h"
#include "book/Reading.h"
#include "category/CategoryFs.h"
#include "category/CategoryOrder.h"
#include "platform/IoError.h"
#include "platform/utf8.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRunnable>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <thread>

namespace book {
namespace {

// What a reader finds is handed over this many at a time while there is more to do.
constexpr size_t kBatch = 64;
// A folder's stamp is trusted once it is this old: more than the coarsest clock of a file
// system (two seconds) and the kernel's tick.
constexpr time_t kSettledSeconds = 3;
// The most files a reader takes from the work list at once.
constexpr size_t kTakenAtOnce = 8;

bool hidden(const QByteArray& name)
{
    return name.startsWith('.');
}

struct FolderId
{
    dev_t device;
    ino_t inode;
    auto operator<=>(const FolderId&) const = default;
};

std::optional<FolderId> folderId(const QByteArray& path)
{
    struct stat st;
    if (::stat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return FolderId{st.st_dev, st.st_ino};
}

bool isLink(const QByteArray& path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace

Loader::Loader(const QString& programDir, FolderWatch* watch, QObject* parent)
    : QObject(parent), dir_(QFile::encodeName(programDir)), watch_(watch)
{
    const QFileInfo program(QCoreApplication::applicationFilePath());
    if (QFileInfo(program.absolutePath()) == QFileInfo(programDir))
        programFile_ = QFile::encodeName(program.fileName());
    // Reading takes all but two of the cores (one is the user interface's, one the rest of the
    // desktop's), at most twelve: opening a large book is a second's work that the user waits for.
    most_ = std::clamp(int(std::thread::hardware_concurrency()) - 2, 1, 12);
    pool_.setMaxThreadCount(most_);
}

Loader::~Loader()
{
    {
        std::lock_guard lock(work_.lock);
        work_.stop = true;
    }
    pool_.waitForDone();
}

bool Loader::candidate(const QByteArray& folder, const QByteArray& fileName) const
{
    if (hidden(fileName))
        return false;
    if (!folder.isEmpty())
        return true;
    return !fileName.endsWith(".ini") && !fileName.endsWith(".hlp") &&
           (programFile_.isEmpty() || fileName != programFile_);
}

QByteArray Loader::pathOf(const QByteArray& folder, const QByteArray& fileName) const
{
    return filePath(dir_, folder, fileName);
}

void Loader::loadCategories()
{
    push({{Job::Kind::Categories, {}, {}, {}}});
}

void Loader::loadFolder(const QByteArray& folder, std::shared_ptr<const KnownFiles> known,
                        bool goneOnly, FileStamp sameNamesIf)
{
    Job job{Job::Kind::Folder, folder, {}, std::move(known)};
    job.goneOnly = goneOnly && job.known;
    if (job.goneOnly)
        job.sameNamesIf = sameNamesIf;
    push({std::move(job)});
}

void Loader::loadFile(const QByteArray& folder, const QByteArray& fileName)
{
    push({{Job::Kind::File, folder, fileName, {}, 0, true}});
}

void Loader::push(std::vector<Job> jobs)
{
    std::lock_guard lock(work_.lock);
    if (work_.stop)
        return;
    for (Job& job : jobs) {
        // A file asked for again while it waits: it will read what is there then.
        if (job.waiting && !work_.waitingFiles.insert(fileKey(job.folder, job.fileName)).second)
            continue;
        job.seq = ++work_.seq;
        work_.jobs.push_back(std::move(job));
        ++queued_;
    }
    const int wanted = std::min<int>(most_, int(work_.jobs.size()));
    while (work_.readers < wanted) {
        ++work_.readers;
        pool_.start([this] { work(); });
    }
}

// A reader: takes jobs until none is left, handing over what it finds in batches.
void Loader::work()
{
    Batch batch;
    std::vector<Job> taken;
    for (;;) {
        taken.clear();
        {
            std::unique_lock lock(work_.lock);
            // In batches, so that the user interface takes many at a time; and before ending,
            // so that nothing is held back while idle.
            if (batch.found.size() >= kBatch || batch.recipes >= kBatch ||
                (batch.jobs > 0 && work_.jobs.empty())) {
                auto out = std::make_shared<Batch>(std::move(batch));
                batch = Batch();
                lock.unlock();
                emit found(out);
                lock.lock();
            }
            if (work_.stop || work_.jobs.empty()) {
                --work_.readers; // a stop drops what is found: nobody waits for it
                return;
            }
            // Files a few at a time while many wait: the readers then seldom wait for the list.
            const size_t files =
                std::clamp<size_t>(work_.jobs.size() / size_t(most_ * 4), 1, kTakenAtOnce);
            do {
                Job& job = taken.emplace_back(std::move(work_.jobs.front()));
                work_.jobs.pop_front();
                if (job.waiting)
                    work_.waitingFiles.erase(fileKey(job.folder, job.fileName));
            } while (taken.size() < files && !work_.jobs.empty() &&
                     taken.back().kind == Job::Kind::File &&
                     work_.jobs.front().kind == Job::Kind::File);
        }
        for (const Job& job : taken) {
            switch (job.kind) {
            case Job::Kind::Categories:
                listCategories(job, batch);
                break;
            case Job::Kind::Folder:
                listFolder(job, batch);
                break;
            case Job::Kind::File:
                readFile(job, batch);
                break;
            }
            ++batch.jobs;
        }
    }
}

void Loader::listCategories(const Job& job, Batch& batch)
{
    found::Categories cats;
    cats.followed = watch_ && watch_->watch({}, dir_);
    std::vector<category::Category> list;
    try {
        list = category::listCategories(dir_, false); // each folder's listing follows
    } catch (const platform::IoError&) {
        cats.listable = false;
    }
    // A hidden folder holds no recipes of the book, as a hidden file is none: sync services
    // keep their own there (Syncthing's .stfolder and .stversions).
    std::erase_if(list, [](const category::Category& c) { return hidden(c.fileName); });
    // Each folder is covered once: a link to the program directory or to another category is
    // an alias. Of several names for one folder outside, the one that is no link is the
    // category, else the first in byte order.
    std::sort(list.begin(), list.end(),
              [](const category::Category& a, const category::Category& b) {
                  return a.fileName < b.fileName;
              });
    std::map<FolderId, QByteArray> covered;
    if (const auto self = folderId(dir_))
        covered[*self] = QByteArray();
    std::vector<std::pair<FolderId, const category::Category*>> links;
    for (const category::Category& c : list) {
        const QByteArray path = pathOf(c.fileName);
        const auto id = folderId(path);
        if (!id) {
            cats.categories.append({c.fileName, c.name}); // listed, if it can be, as it is
            continue;
        }
        if (isLink(path)) {
            links.emplace_back(*id, &c);
        } else if (covered.emplace(*id, c.fileName).second) {
            cats.categories.append({c.fileName, c.name});
        } else {
            cats.aliases.append(c.fileName);
        }
    }
    for (const auto& [id, c] : links) {
        if (covered.emplace(id, c->fileName).second)
            cats.categories.append({c->fileName, c->name});
        else
            cats.aliases.append(c->fileName);
    }
    batch.found.push_back({job.seq, std::move(cats)});
}

void Loader::listFolder(const Job& job, Batch& batch)
{
    const QByteArray path = pathOf(job.folder);
    found::Listed listed;
    listed.folder = job.folder;
    listed.followed = watch_ && watch_->watch(job.folder, path);
    DIR* listing = ::opendir(path.constData());
    if (!listing) {
        listed.listable = false;
        batch.found.push_back({job.seq, std::move(listed)});
        return;
    }
    const int dirFd = ::dirfd(listing);
    listed.goneOnly = job.goneOnly;
    // The folder's stamp before its names are read: a name made or removed after this changes
    // it. It is trusted later only when it was made a while before it was taken: a change in
    // the same tick of the file system's clock would leave it as it was.
    struct stat dirSt;
    if (::fstat(dirFd, &dirSt) == 0) {
        const FileStamp stamp = stampOf(dirSt);
        if (job.goneOnly && stamp.size >= 0 && stamp == job.sameNamesIf) {
            listed.folderStamp = stamp;
            lookAtKnown(job, dirFd, listed, batch);
            ::closedir(listing);
            return;
        }
        if (::time(nullptr) - dirSt.st_mtim.tv_sec > kSettledSeconds)
            listed.folderStamp = stamp;
    }
    QSet<QByteArray> present; // with goneOnly: the known files the listing holds
    const auto list = [&](const QByteArray& name, bool isKnown) {
        if (!job.goneOnly)
            listed.names.append(name);
        else if (isKnown)
            present.insert(name);
    };
    std::vector<Job> reads;
    found::Kept kept;
    kept.folder = job.folder;
    while (const dirent* e = ::readdir(listing)) {
        if (e->d_type == DT_DIR)
            continue;
        // Looked at in place: a file found unchanged is named by the known table's own bytes.
        const QByteArray inPlace =
            QByteArray::fromRawData(e->d_name, qsizetype(std::strlen(e->d_name)));
        if (!candidate(job.folder, inPlace))
            continue;
        struct stat st;
        const auto known = job.known ? job.known->constFind(inPlace) : KnownFiles::const_iterator();
        const bool isKnown = job.known && known != job.known->constEnd();
        if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK || isKnown) {
            const bool stated = ::fstatat(dirFd, e->d_name, &st, 0) == 0;
            if (stated && S_ISDIR(st.st_mode))
                continue;
            if (isKnown && stated && known->stamp == stampOf(st)) {
                list(known.key(), true);
                // Unchanged since it was read: as the index on disk holds it, or as it is.
                if (known->savedId >= 0)
                    kept.savedIds.push_back(known->savedId);
                continue;
            }
        }
        const QByteArray name(inPlace.constData(), inPlace.size());
        list(name, isKnown);
        reads.push_back({Job::Kind::File, job.folder, name, {}});
    }
    ::closedir(listing);
    if (job.goneOnly) {
        for (auto it = job.known->constBegin(); it != job.known->constEnd(); ++it) {
            if (!present.contains(it.key()))
                listed.names.append(it.key());
        }
    }
    // The files are read once each; a change seen meanwhile may read one again. They are
    // queued before this listing is handed over, so that the loading is never taken for done
    // in between. The listing goes before the recipes it kept: it then has only the recipes
    // found before it to look through.
    batch.found.push_back({job.seq, std::move(listed)});
    if (!kept.savedIds.empty()) {
        batch.recipes += kept.savedIds.size();
        batch.found.push_back({job.seq, std::move(kept)});
    }
    if (!reads.empty())
        push(std::move(reads));
}

void Loader::lookAtKnown(const Job& job, int dirFd, found::Listed& listed, Batch& batch)
{
    std::vector<Job> reads;
    for (auto it = job.known->constBegin(); it != job.known->constEnd(); ++it) {
        struct stat st;
        if (::fstatat(dirFd, it.key().constData(), &st, 0) != 0 || S_ISDIR(st.st_mode)) {
            listed.names.append(it.key()); // gone (or no file it can read: read, it is gone)
        } else if (it->stamp != stampOf(st)) {
            reads.push_back({Job::Kind::File, job.folder, it.key(), {}});
        }
    }
    batch.found.push_back({job.seq, std::move(listed)});
    if (!reads.empty())
        push(std::move(reads));
}

void Loader::readFile(const Job& job, Batch& batch)
{
    thread_local const category::CategoryOrder order;
    const QByteArray key = fileKey(job.folder, job.fileName);
    std::optional<Recipe> recipe =
        readRecipeFile(job.folder, job.fileName, pathOf(job.folder, job.fileName), order);
    if (!recipe) {
        batch.found.push_back({job.seq, found::Gone{job.folder, job.fileName, key}});
    } else if (!platform::utf8::wellFormed(job.folder) ||
               !platform::utf8::wellFormed(job.fileName)) {
        batch.found.push_back({job.seq, found::LeftOut{job.folder, job.fileName, key}});
    } else {
        batch.found.push_back({job.seq, found::Read{key, std::move(*recipe)}});
    }
}

} // namespace book
