#pragma once
// The places the book covers beyond the program directory: recipe files opened or saved
// anywhere else (the last 200, newest first), and folders added to the book from anywhere, each
// shown as a category. Kept in files of their own beside mjl.ini ("elsewhere.ini" and
// "folders.ini": one path a line, in the file system's own bytes), read and written as the
// other settings files are. A path that holds a line break cannot be kept in them and is not.

#include <QObject>
#include <QStringList>

namespace collection {

class Places : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMostFiles = 200;

    explicit Places(const QString& programDir, QObject* parent = nullptr);

    // Recipe files outside the program directory, newest first.
    const QStringList& files() const { return files_; }
    // Folders added to the book, in the order they were added.
    const QStringList& folders() const { return folders_; }

    // A recipe file was opened or saved: remembered when it lies outside the program directory.
    void remember(const QString& path);
    // Forgets a file (it is gone, or moved into the program directory).
    void forget(const QString& path);
    // Adds a folder (false when it is the program directory, inside it, or added already);
    // removes one. The folder's files are never touched.
    bool addFolder(const QString& path);
    void removeFolder(const QString& path);

    // Whether `path` lies in the program directory or one of its categories.
    bool inProgramDir(const QString& path) const;

    // The paths a file of one path a line holds: full paths only, each once, in order. And the
    // bytes of such a file; what they hold reads back as the same paths.
    static QStringList parsePaths(const QByteArray& bytes);
    static QByteArray pathsBytes(const QStringList& paths);

signals:
    void changed();

private:
    static QStringList read(const QString& file);
    static void write(const QString& file, const QStringList& paths);

    QString programDir_;
    QStringList files_;
    QStringList folders_;
};

} // namespace collection
