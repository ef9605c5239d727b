/*
 * Holds two lists of paths in memory, recent files and added folders, and mirrors each in a text
 * file. The constructor reads both; after that, a call that alters a list rewrites that list's
 * whole file and then emits changed(), whether or not the write succeeded. Paths from callers go
 * through absolute() first, so plain string comparison finds an entry again.
 */
#include "collection/Places.h"

#include "platform/AtomicFile.h"
#include "platform/IoError.h"
#include "platform/SmallFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace collection {
namespace {

// Room for 200 paths of the longest the system allows, and more.
constexpr qsizetype kMostBytes = 1024 * 1024;

QString filesFile(const QString& programDir)
{
    return programDir + QStringLiteral("/elsewhere.ini");
}

QString foldersFile(const QString& programDir)
{
    return programDir + QStringLiteral("/folders.ini");
}

// Works on the text alone: "/a/x/../b.txt" becomes "/a/b.txt", links stay unresolved and nothing
// need exist there.
QString absolute(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// With one path a line, "/a\nb" would read back as "/a" and lose the rest.
bool keepable(const QString& path)
{
    return path.startsWith(QLatin1Char('/')) && !path.contains(QLatin1Char('\n')) &&
           !path.contains(QLatin1Char('\r')) && !path.contains(QChar(0));
}

} // namespace

Places::Places(const QString& programDir, QObject* parent)
    : QObject(parent), programDir_(programDir)
{
    files_ = read(filesFile(programDir_)).mid(0, kMostFiles);
    folders_ = read(foldersFile(programDir_));
}

QStringList Places::read(const QString& file)
{
    QStringList out;
    std::optional<QByteArray> bytes;
    try {
        bytes = platform::readSmallFile(file, kMostBytes);
    } catch (const platform::IoError&) {
        return out; // unreadable: the book covers the program directory alone
    }
    return bytes ? parsePaths(*bytes) : out;
}

QStringList Places::parsePaths(const QByteArray& bytes)
{
    QStringList out;
    QSet<QString> seen;
    // The newline after the last path leaves an empty piece, which keepable() drops for its
    // missing "/".
    for (const QByteArray& line : bytes.split('\n')) {
        const QString path = QFile::decodeName(line);
        // Bytes that are no text in the file system's encoding name no file this program opens.
        if (keepable(path) && QFile::encodeName(path) == line && !seen.contains(path)) {
            seen.insert(path);
            out << path;
        }
    }
    return out;
}

QByteArray Places::pathsBytes(const QStringList& paths)
{
    QByteArray bytes;
    for (const QString& p : paths) {
        if (keepable(p))
            bytes += QFile::encodeName(p) + '\n';
    }
    return bytes;
}

void Places::write(const QString& file, const QStringList& paths)
{
    try {
        platform::AtomicFile out(file);
        if (!out.open())
            return;
        out.write(pathsBytes(paths));
        out.commit();
    } catch (const platform::IoError&) {
        // Not kept this time; the list in memory holds, and the next change tries again.
    }
}

bool Places::inProgramDir(const QString& path) const
{
    // canonicalFilePath() resolves links but is empty for a path that does not exist, hence the
    // fallback to the absolute form.
    const QString dir = QDir::cleanPath(QFileInfo(programDir_).canonicalFilePath().isEmpty()
                                            ? absolute(programDir_)
                                            : QFileInfo(programDir_).canonicalFilePath());
    QString where = QFileInfo(absolute(path)).canonicalFilePath();
    if (where.isEmpty())
        where = absolute(path);
    // The added "/" keeps "/a/book2" out of "/a/book". The last test takes the path as written, so
    // a link inside the program directory counts as inside wherever it leads.
    return where == dir || where.startsWith(dir + QLatin1Char('/')) ||
           absolute(path).startsWith(absolute(programDir_) + QLatin1Char('/'));
}

void Places::remember(const QString& path)
{
    const QString p = absolute(path);
    if (!keepable(p) || inProgramDir(p))
        return;
    // Opening the newest file again leaves the order as it is, so nothing is written or signalled.
    if (!files_.isEmpty() && files_.first() == p)
        return;
    // Removed before it goes in front, a path stays listed once: opening C in A, B, C gives C, A,
    // B.
    files_.removeAll(p);
    files_.prepend(p);
    while (files_.size() > kMostFiles)
        files_.removeLast();
    write(filesFile(programDir_), files_);
    emit changed();
}

void Places::forget(const QString& path)
{
    if (files_.removeAll(absolute(path)) == 0)
        return;
    write(filesFile(programDir_), files_);
    emit changed();
}

bool Places::addFolder(const QString& path)
{
    const QString p = absolute(path);
    if (!keepable(p) || inProgramDir(p) || folders_.contains(p) || !QFileInfo(p).isDir())
        return false;
    folders_ << p;
    write(foldersFile(programDir_), folders_);
    emit changed();
    return true;
}

void Places::removeFolder(const QString& path)
{
    // Only text is compared, so a folder that no longer exists can still be removed.
    if (folders_.removeAll(absolute(path)) == 0)
        return;
    write(foldersFile(programDir_), folders_);
    emit changed();
}

} // namespace collection
