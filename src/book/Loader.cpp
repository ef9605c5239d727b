#include "book/Loader.h"

#include "book/FolderWatch.h"
#include "book/Reading.h"
#include "category/CategoryFs.h"
#include "category/CategoryOrder.h"
#include "platform/IoError.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace book {

thread_local std::vector<Found>* Loader::batch_ = nullptr;

namespace {

// What a reading thread finds is handed over this many at a time while there is more to do.
constexpr size_t kBatch = 64;

bool hidden(const char* name)
{
    return name[0] == '.';
}

} // namespace

Loader::Loader(const QString& programDir, FolderWatch* watch, QObject* parent)
    : QObject(parent), dir_(QFile::encodeName(programDir)), dirName_(programDir), watch_(watch)
{
    const QFileInfo program(QCoreApplication::applicationFilePath());
    if (QFileInfo(program.absolutePath()) == QFileInfo(programDir))
        programFile_ = QFile::encodeName(program.fileName());
    // Reading takes all but two of the cores (one is the user interface's, one the rest of the
    // desktop's), at most twelve: opening a large book is a second's work that the user waits for.
    const int threads = std::clamp(int(std::thread::hardware_concurrency()) - 2, 1, 12);
    for (int i = 0; i < threads; ++i)
        threads_.emplace_back([this] { run(); });
}

Loader::~Loader()
{
    {
        std::lock_guard lock(lock_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

bool Loader::ownFile(const QByteArray& fileName) const
{
    return hidden(fileName.constData()) || fileName.endsWith(".ini") || fileName.endsWith(".hlp") ||
           (!programFile_.isEmpty() && fileName == programFile_);
}

QByteArray Loader::pathOf(const QByteArray& folder, const QByteArray& fileName) const
{
    QByteArray path = dir_;
    if (!folder.isEmpty())
        path += '/' + folder;
    if (!fileName.isEmpty())
        path += '/' + fileName;
    return path;
}

void Loader::loadAll()
{
    push({Job::Kind::All, {}, {}, 0});
}

void Loader::loadFolder(const QByteArray& folder)
{
    push({Job::Kind::Folder, folder, {}, 0});
}

void Loader::loadFile(const QByteArray& folder, const QByteArray& fileName)
{
    push({Job::Kind::File, folder, fileName, 0});
}

void Loader::push(Job job)
{
    {
        std::lock_guard lock(lock_);
        if (job.kind == Job::Kind::File) {
            if (!queuedFiles_.insert(fileKey(job.folder, job.fileName)).second)
                return; // already waiting: it will read what is there then
            job.waiting = true;
        }
        job.seq = ++seq_;
        jobs_.push_back(std::move(job));
        ++queued_;
    }
    wake_.notify_one();
}

void Loader::pushListed(const QByteArray& folder, const QList<QByteArray>& names)
{
    {
        std::lock_guard lock(lock_);
        if (stop_)
            return;
        // Files of a listing are read once each; a change seen meanwhile may read one again.
        for (const QByteArray& name : names)
            jobs_.push_back({Job::Kind::File, folder, name, ++seq_});
        queued_ += int(names.size());
    }
    wake_.notify_all();
}

void Loader::run()
{
    std::vector<Found> mine; // found by this thread, handed over in batches
    batch_ = &mine;
    bool worked = false;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(lock_);
            if (worked)
                ++finished_;
            // In batches, so that the user interface takes many at a time; and before waiting,
            // so that nothing is held back while idle.
            if (mine.size() >= kBatch || (!mine.empty() && jobs_.empty()))
                handOver(mine);
            wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            if (stop_)
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            if (job.waiting)
                queuedFiles_.erase(fileKey(job.folder, job.fileName));
        }
        switch (job.kind) {
        case Job::Kind::All:
            listAll(job);
            break;
        case Job::Kind::Folder:
            listFolder(job.folder, job.seq);
            break;
        case Job::Kind::File:
            readFile(job);
            break;
        }
        worked = true;
    }
}

void Loader::handOver(std::vector<Found>& mine)
{
    held_ -= int(mine.size());
    for (Found& f : mine)
        out_.push_back(std::move(f));
    mine.clear();
    if (!told_) {
        told_ = true;
        QMetaObject::invokeMethod(
            this, [this] { emit found(); }, Qt::QueuedConnection);
    }
}

void Loader::listAll(const Job& job)
{
    if (watch_)
        watch_->watch({}, dir_);
    Found cats{Found::Kind::Categories, job.seq, {}, {}, {}, true, {}, {}, {}};
    std::vector<category::Category> list;
    try {
        list = category::listCategories(dir_);
    } catch (const platform::IoError&) {
        cats.listable = false;
    }
    for (const category::Category& c : list)
        cats.categories.append({c.fileName, c.name});
    deliver(std::move(cats));
    {
        // The categories must be known before anything found in them.
        std::lock_guard lock(lock_);
        handOver(*batch_);
    }
    listFolder({}, job.seq);
    for (const category::Category& c : list)
        push({Job::Kind::Folder, c.fileName, {}, 0});
}

void Loader::listFolder(const QByteArray& folder, quint64 seq)
{
    const QByteArray path = pathOf(folder);
    if (watch_)
        watch_->watch(folder, path);
    Found listed{Found::Kind::Listed, seq, folder, {}, {}, true, {}, {}, {}};
    DIR* listing = ::opendir(path.constData());
    if (!listing) {
        listed.listable = false;
        deliver(std::move(listed));
        return;
    }
    const int dirFd = ::dirfd(listing);
    while (const dirent* e = ::readdir(listing)) {
        if (hidden(e->d_name) || e->d_type == DT_DIR)
            continue;
        if (e->d_type == DT_UNKNOWN) {
            struct stat st;
            if (::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
                continue;
        }
        const QByteArray name(e->d_name);
        if (folder.isEmpty() && ownFile(name))
            continue;
        listed.names.append(name);
    }
    ::closedir(listing);
    const QList<QByteArray> names = listed.names;
    deliver(std::move(listed));
    pushListed(folder, names);
}

void Loader::readFile(const Job& job)
{
    thread_local const category::CategoryOrder order;
    const QByteArray path = pathOf(job.folder, job.fileName);
    std::optional<Recipe> recipe = readRecipeFile(job.folder, job.fileName, path, order);
    if (!recipe) {
        deliver({Found::Kind::Gone,
                 job.seq,
                 job.folder,
                 job.fileName,
                 fileKey(job.folder, job.fileName),
                 true,
                 {},
                 {},
                 {}});
        return;
    }
    Found f{Found::Kind::Recipe,
            job.seq,
            job.folder,
            job.fileName,
            fileKey(job.folder, job.fileName),
            true,
            {},
            {},
            {}};
    f.recipe = std::move(recipe);
    deliver(std::move(f));
}

void Loader::deliver(Found&& f)
{
    ++held_;
    batch_->push_back(std::move(f));
}

std::vector<Found> Loader::take(bool& idle)
{
    std::lock_guard lock(lock_);
    told_ = false;
    std::vector<Found> out;
    out.swap(out_);
    idle = jobs_.empty() && finished_.load() == queued_.load() && held_.load() == 0;
    if (idle) {
        queued_ = 0;
        finished_ = 0;
    }
    return out;
}

} // namespace book
