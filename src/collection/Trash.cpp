#include "collection/Trash.h"

#include "platform/AtomicFile.h"
#include "platform/IoError.h"
#include "platform/SmallFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace collection {
namespace {

// The trash standard keeps the original path URL-escaped, so that any name (one holding "%", a
// line break) reads back as it was; Qt 6.4 writes it as it is. The Path line is written again
// escaped, unless it is escaped already.
void escapeOriginalPath(const QString& inTrash, const QString& original)
{
    const QString infoPath = trashInfoOf(inTrash);
    const std::optional<QByteArray> info = platform::readSmallFile(infoPath, 64 * 1024);
    if (!info)
        return;
    const QByteArray raw = QFile::encodeName(original);
    QList<QByteArray> lines = info->split('\n');
    bool changed = false;
    for (QByteArray& line : lines) {
        if (!line.startsWith("Path="))
            continue;
        const QByteArray value = line.mid(5);
        // An absolute path, or one relative to the top of its file system's own trash.
        if (value.isEmpty() || !(raw == value || raw.endsWith('/' + value)))
            break;
        const QByteArray escaped = value.toPercentEncoding("/");
        if (escaped != value) {
            line = "Path=" + escaped;
            changed = true;
        }
        break;
    }
    if (!changed)
        return;
    try {
        platform::AtomicFile file(infoPath);
        if (!file.open())
            return;
        file.write(lines.join('\n'));
        file.commit();
    } catch (const platform::IoError&) {
        // The file is in the trash all the same; its Path reads as written.
    }
}

} // namespace

Trashed moveToTrash(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st
    {
    };
    if (::lstat(name.constData(), &st) != 0)
        return {{}, errno};
    // The file leaves its folder whether it goes to the trash or is deleted: without the right
    // to change the folder neither can happen, and asking would be no use.
    if (::faccessat(AT_FDCWD, QFile::encodeName(folderOf(path)).constData(), W_OK | X_OK,
                    AT_EACCESS) != 0)
        return {{}, errno};
    // The trash is made inside the user's data folder, which must be there for that.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!data.isEmpty())
        QDir().mkpath(data);
    QString inTrash;
    if (QFile::moveToTrash(path, &inTrash)) {
        escapeOriginalPath(inTrash, QFileInfo(path).absoluteFilePath());
        return {inTrash, 0};
    }
    if (!QFileInfo::exists(path))
        return {{}, ENOENT};
    return {{}, 0, true};
}

QString trashInfoOf(const QString& inTrash)
{
    const QFileInfo file(inTrash);
    return QFileInfo(file.absolutePath()).absolutePath() + QStringLiteral("/info/") +
           file.fileName() + QStringLiteral(".trashinfo");
}

Placed restoreFromTrash(const QString& inTrash, const QString& original)
{
    Placed back = moveInto(inTrash, folderOf(original), fileNameOf(original));
    if (back.ok())
        QFile::remove(trashInfoOf(inTrash));
    return back;
}

int deleteForGood(const QString& path)
{
    return ::unlink(QFile::encodeName(path).constData()) == 0 ? 0 : errno;
}

} // namespace collection
