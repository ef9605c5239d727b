#include "recipe/watch/DiskStamp.h"

#include "platform/IoError.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <unistd.h>

namespace recipe::watch {
namespace {

qint64 nanoseconds(const struct timespec& t)
{
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The entry of `folder` that is the file `known` was taken of, by its device, inode, size and
// modification time; none when no entry is.
std::optional<QString> findInFolder(const QString& folder, const DiskStamp& known)
{
    const QByteArray name = QFile::encodeName(folder);
    const int dirFd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return std::nullopt;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(dirFd), ::closedir);
    if (!dir) {
        ::close(dirFd);
        return std::nullopt;
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        if (entry->d_ino != known.inode)
            continue;
        struct stat st
        {
        };
        // A rename keeps the size and the modification time; a new file that was given the
        // number of a removed one (the system reuses them) has a time of its own.
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            known.sameBytesStatus(st))
            return folder + QLatin1Char('/') + QFile::decodeName(entry->d_name);
    }
    return std::nullopt;
}

// The folders below `folder` (one level, hidden ones left out), as far as they can be read.
QStringList foldersIn(const QString& folder)
{
    QStringList found;
    const int dirFd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return found;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(dirFd), ::closedir);
    if (!dir) {
        ::close(dirFd);
        return found;
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        if (entry->d_name[0] == '.')
            continue;
        struct stat st
        {
        };
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
            found << folder + QLatin1Char('/') + QFile::decodeName(entry->d_name);
    }
    return found;
}

// Where a file gone from `folder` may have been moved by another program: under another name in
// the same folder, into one of its categories, or into the folder above and its categories (from
// one category to another, or out to the program directory).
std::optional<QString> findNearby(const QString& folder, const DiskStamp& known)
{
    if (auto to = findInFolder(folder, known))
        return to;
    for (const QString& below : foldersIn(folder)) {
        if (auto to = findInFolder(below, known))
            return to;
    }
    const QString above = QFileInfo(folder).absolutePath();
    if (above == folder)
        return std::nullopt;
    if (auto to = findInFolder(above, known))
        return to;
    for (const QString& beside : foldersIn(above)) {
        if (beside == folder)
            continue;
        if (auto to = findInFolder(beside, known))
            return to;
    }
    return std::nullopt;
}

} // namespace

DiskStamp DiskStamp::of(const struct stat& status, QByteArray hash)
{
    return {.device = status.st_dev,
            .inode = status.st_ino,
            .size = qint64(status.st_size),
            .modifiedNs = nanoseconds(status.st_mtim),
            .changedNs = nanoseconds(status.st_ctim),
            .hash = std::move(hash)};
}

bool DiskStamp::sameBytesStatus(const struct stat& status) const
{
    return status.st_dev == device && status.st_ino == inode && qint64(status.st_size) == size &&
           nanoseconds(status.st_mtim) == modifiedNs;
}

bool DiskStamp::sameStatus(const struct stat& status) const
{
    return sameBytesStatus(status) && nanoseconds(status.st_ctim) == changedNs;
}

DiskStamp stampOf(const platform::RegularFile& file)
{
    BytesHash hash;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(file.descriptor(), buffer.data(), size_t(buffer.size()), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            platform::throwErrno();
        if (got == 0)
            break;
        hash.add(QByteArrayView(buffer.constData(), got));
        at += got;
    }
    return DiskStamp::of(file.status(), hash.result());
}

Look look(const DiskStamp& known, const QString& path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        if (errno != ENOENT)
            return {};
        if (const auto to = findNearby(QFileInfo(path).absolutePath(), known))
            return {.change = Change::Moved, .movedTo = *to};
        return {.change = Change::Gone};
    }
    if (known.sameStatus(st))
        return {.change = Change::None, .now = known};
    if (!S_ISREG(st.st_mode))
        return {}; // a folder or a device in its place: no recipe a save could write over
    const auto file = platform::RegularFile::open(path);
    if (!file) {
        if (known.sameBytesStatus(st)) {
            DiskStamp now = known;
            now.changedNs = nanoseconds(st.st_ctim);
            return {.change = Change::None, .now = now};
        }
        return {.change = Change::Unread};
    }
    try {
        DiskStamp now = stampOf(*file);
        return {.change = now.hash == known.hash ? Change::None : Change::Rewritten, .now = now};
    } catch (const platform::IoError&) {
        return {.change = Change::Unread};
    }
}

} // namespace recipe::watch
