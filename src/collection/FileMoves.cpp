#include "collection/FileMoves.h"

#include "collection/FileNames.h"
#include "platform/SyncFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace collection {
namespace {

// The most numbered names tried before the folder counts as full.
const int kMostNames = 10000;

// A descriptor closed when it goes out of scope.
class Fd
{
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

bool sameFolder(const QString& a, const QString& b)
{
    struct stat sa
    {
    }, sb{};
    return ::stat(encoded(a).constData(), &sa) == 0 && ::stat(encoded(b).constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int writeAll(int fd, const char* p, size_t left)
{
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        p += n;
        left -= size_t(n);
    }
    return 0;
}

int copyBytes(int in, int out)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return 0;
        if (const int e = writeAll(out, buffer, size_t(n)))
            return e;
    }
}

// A file being written into a folder: without a name (O_TMPFILE) where the file system can, else
// under a hidden temporary name that is removed again unless the file is linked under its own.
class Unnamed
{
public:
    Unnamed(int dirFd, const QByteArray& hint) : dirFd_(dirFd)
    {
        fd_.reset(::openat(dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
        if (fd_.valid() || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
            return;
        for (int attempt = 0; attempt < 100 && !fd_.valid(); ++attempt) {
            temp_ =
                '.' + hint + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
            fd_.reset(::openat(dirFd, temp_.constData(),
                               O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600));
            if (!fd_.valid() && errno != EEXIST)
                break;
        }
        if (!fd_.valid())
            temp_.clear();
    }
    ~Unnamed()
    {
        if (!temp_.isEmpty())
            (void)::unlinkat(dirFd_, temp_.constData(), 0);
    }
    Unnamed(const Unnamed&) = delete;
    Unnamed& operator=(const Unnamed&) = delete;

    int fd() const { return fd_.get(); }
    bool valid() const { return fd_.valid(); }

    // Gives the file `name` in the folder; EEXIST when that name is taken (nothing replaced).
    int link(const QByteArray& name)
    {
        int rc;
        if (temp_.isEmpty()) {
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_.get());
            rc = ::linkat(AT_FDCWD, self.constData(), dirFd_, name.constData(), AT_SYMLINK_FOLLOW);
        } else {
            rc = ::linkat(dirFd_, temp_.constData(), dirFd_, name.constData(), 0);
        }
        return rc == 0 ? 0 : errno;
    }

private:
    int dirFd_;
    Fd fd_;
    QByteArray temp_;
};

// Writes a copy of the open file `in` into the folder and links it under the first free name.
Placed copyOpen(int in, const struct stat& st, const QString& folder, int dirFd,
                const QString& name)
{
    const int limit = nameLimit(folder);
    Unnamed out(dirFd, encoded(name).left(limit - 16));
    if (!out.valid())
        return {{}, errno};
    if (const int e = copyBytes(in, out.fd()))
        return {{}, e};
    (void)::fchmod(out.fd(), st.st_mode & 07777);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    (void)::futimens(out.fd(), times);
    // Whole and on disk before it has a name.
    if (::fsync(out.fd()) != 0)
        return {{}, errno};
    for (int n = 1; n <= kMostNames; ++n) {
        const QString candidate = numberedName(name, n, limit);
        const int e = out.link(encoded(candidate));
        if (e == EEXIST)
            continue;
        if (e != 0)
            return {{}, e};
        // Linked, the copy is there: a folder that cannot be synced does not undo that.
        platform::syncFolder(dirFd);
        return {folder + QLatin1Char('/') + candidate, 0};
    }
    return {{}, EEXIST};
}

int openSource(const QString& from, struct stat& st, Fd& in)
{
    in.reset(::open(encoded(from).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!in.valid())
        return errno;
    if (::fstat(in.get(), &st) != 0)
        return errno;
    return S_ISREG(st.st_mode) ? 0 : EINVAL;
}

// Across file systems: a whole copy first, then the source goes.
Placed moveByCopy(const QString& from, const QString& folder, int dirFd, const QString& name)
{
    // A source that cannot be removed would leave the copy as a second recipe.
    const QString sourceFolder = folderOf(from);
    if (::faccessat(AT_FDCWD, encoded(sourceFolder).constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return {{}, errno};
    struct stat st
    {
    };
    Fd in;
    if (const int e = openSource(from, st, in))
        return {{}, e};
    const Placed copy = copyOpen(in.get(), st, folder, dirFd, name);
    if (!copy.ok())
        return copy;
    if (::unlink(encoded(from).constData()) != 0) {
        const int e = errno;
        (void)::unlink(encoded(copy.path).constData());
        return {{}, e};
    }
    platform::syncFolder(sourceFolder);
    return copy;
}

int renameNoReplace(const QByteArray& from, int dirFd, const QByteArray& to)
{
    if (::syscall(SYS_renameat2, AT_FDCWD, from.constData(), dirFd, to.constData(),
                  RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without RENAME_NOREPLACE: a new link refuses to replace as well.
    if (::linkat(AT_FDCWD, from.constData(), dirFd, to.constData(), 0) != 0)
        return errno;
    if (::unlink(from.constData()) != 0) {
        const int e = errno;
        (void)::unlinkat(dirFd, to.constData(), 0);
        return e;
    }
    return 0;
}

} // namespace

QString folderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

QString fileNameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

Placed moveInto(const QString& from, const QString& folder, const QString& name)
{
    if (name == fileNameOf(from) && sameFolder(folderOf(from), folder)) {
        if (!QFileInfo::exists(from))
            return {{}, ENOENT};
        return {from, 0};
    }
    const Fd dir(::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid())
        return {{}, errno};
    const QByteArray source = encoded(from);
    const int limit = nameLimit(folder);
    for (int n = 1; n <= kMostNames; ++n) {
        const QString candidate = numberedName(name, n, limit);
        const int e = renameNoReplace(source, dir.get(), encoded(candidate));
        if (e == EEXIST)
            continue;
        if (e == EXDEV)
            return moveByCopy(from, folder, dir.get(), name);
        if (e != 0)
            return {{}, e};
        platform::syncFolder(dir.get());
        if (!sameFolder(folderOf(from), folder))
            platform::syncFolder(folderOf(from));
        return {folder + QLatin1Char('/') + candidate, 0};
    }
    return {{}, EEXIST};
}

Placed copyInto(const QString& from, const QString& folder, const QString& name)
{
    struct stat st
    {
    };
    Fd in;
    if (const int e = openSource(from, st, in))
        return {{}, e};
    const Fd dir(::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid())
        return {{}, errno};
    return copyOpen(in.get(), st, folder, dir.get(), name);
}

} // namespace collection
