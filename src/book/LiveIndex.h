#pragma once
// The book's index kept true: loaded beside the user interface, then told of every change in
// the program directory and its categories, in the program or outside it.

#include "book/Index.h"

#include <QHash>
#include <QObject>
#include <QTimer>
#include <memory>

namespace book {

class FolderWatch;
class Loader;
struct Found;

class LiveIndex : public QObject
{
    Q_OBJECT
public:
    explicit LiveIndex(const QString& programDir, QObject* parent = nullptr);
    ~LiveIndex() override;

    Index& index() { return index_; }
    const Index& index() const { return index_; }

    // Loading progress: work done out of work known.
    int done() const;
    int total() const;
    // Until everything asked of the loader so far is in the index.
    bool loading() const;

signals:
    // The index changed; sent at most every tenth of a second while loading, at once when the
    // loading ends.
    void changed();

private:
    void apply();
    void apply(Found& f);
    void folderChanged(const QByteArray& folder, const QByteArray& name, bool isDir, bool gone);
    // Whether a look at the file of that key numbered `seq` is the latest yet; then remembers it.
    bool fresh(const QByteArray& key, quint64 seq);

    Index index_;
    std::unique_ptr<FolderWatch> watch_;
    std::unique_ptr<Loader> loader_;
    QHash<QByteArray, quint64> seen_; // the number of the last look at each file
    QTimer tell_;
    bool dirty_ = false;
    bool upToDate_ = false; // everything asked of the loader has been taken in
};

} // namespace book
