#include "book/LiveIndex.h"

#include "book/FolderWatch.h"
#include "book/Loader.h"

#include <QFile>
#include <QSet>

namespace book {
namespace {

constexpr int kTellEveryMs = 100;

} // namespace

LiveIndex::LiveIndex(const QString& programDir, QObject* parent)
    : QObject(parent), watch_(std::make_unique<FolderWatch>())
{
    loader_ = std::make_unique<Loader>(programDir, watch_.get());
    connect(loader_.get(), &Loader::found, this, qOverload<>(&LiveIndex::apply));
    connect(watch_.get(), &FolderWatch::changed, this, &LiveIndex::folderChanged);
    connect(watch_.get(), &FolderWatch::overflowed, this, [this] {
        upToDate_ = false;
        loader_->loadAll();
    });
    tell_.setSingleShot(true);
    tell_.setInterval(kTellEveryMs);
    connect(&tell_, &QTimer::timeout, this, [this] {
        if (dirty_) {
            dirty_ = false;
            emit changed();
        }
    });
    loader_->loadAll();
}

LiveIndex::~LiveIndex()
{
    // The threads stop before what they report to goes away.
    loader_.reset();
}

int LiveIndex::done() const
{
    return loader_->finished();
}

int LiveIndex::total() const
{
    return loader_->queued();
}

bool LiveIndex::loading() const
{
    return !upToDate_;
}

bool LiveIndex::fresh(const QByteArray& key, quint64 seq)
{
    quint64& last = seen_[key];
    if (seq < last)
        return false;
    last = seq;
    return true;
}

void LiveIndex::apply()
{
    bool idle = false;
    for (Found& f : loader_->take(idle))
        apply(f);
    dirty_ = true;
    if (idle) {
        upToDate_ = true;
        tell_.stop();
        dirty_ = false;
        emit changed();
    } else if (!tell_.isActive()) {
        tell_.start();
    }
}

void LiveIndex::apply(Found& f)
{
    switch (f.kind) {
    case Found::Kind::Categories: {
        QSet<QByteArray> present;
        for (const auto& [fileName, name] : f.categories) {
            present.insert(fileName);
            index_.addFolder(fileName, name);
        }
        for (int i = 1; i < index_.folderCount(); ++i) {
            if (index_.folderAlive(i) && !present.contains(index_.folder(i).fileName)) {
                watch_->unwatch(index_.folder(i).fileName);
                index_.removeFolder(i);
            }
        }
        break;
    }
    case Found::Kind::Listed: {
        const int folder = index_.folderOf(f.folder);
        if (folder < 0)
            break;
        index_.setListable(folder, f.listable);
        const QSet<QByteArray> names(f.names.begin(), f.names.end());
        // What the listing did not hold has gone, unless it was seen after the listing.
        index_.keepOnly(folder, [&](const Recipe& r) {
            return names.contains(r.fileName) || seen_.value(fileKey(r.folder, r.fileName)) > f.seq;
        });
        break;
    }
    case Found::Kind::Recipe:
        if (fresh(f.key, f.seq))
            index_.put(std::move(*f.recipe), f.key);
        break;
    case Found::Kind::Gone:
        if (fresh(f.key, f.seq))
            index_.remove(f.folder, f.fileName);
        break;
    }
}

void LiveIndex::folderChanged(const QByteArray& folder, const QByteArray& name, bool isDir,
                              bool gone)
{
    if (folder.isEmpty() && isDir) {
        // A category made, renamed or removed; or its rights changed.
        if (gone) {
            watch_->unwatch(name);
            index_.removeFolder(index_.folderOf(name));
            dirty_ = true;
            if (!tell_.isActive())
                tell_.start();
        } else {
            index_.addFolder(name, QFile::decodeName(name));
            upToDate_ = false;
            loader_->loadFolder(name);
        }
        return;
    }
    if (isDir || (folder.isEmpty() && loader_->ownFile(name)))
        return; // folders inside a category are not looked into
    upToDate_ = false;
    loader_->loadFile(folder, name);
}

} // namespace book
