/*
 * Opens a path, keeps the descriptor only if it leads to a regular file, and reads the contents
 * into a buffer the caller owns. The size and status come from the open descriptor and not from a
 * second look at the path, so they describe the very file that is read. The object owns the
 * descriptor, and a move leaves -1 behind so that it is closed once.
 */
#include "platform/RegularFile.h"

#include "platform/IoError.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::optional<RegularFile> RegularFile::open(const QString& path)
{
    return open(QFile::encodeName(path));
}

std::optional<RegularFile> RegularFile::open(const QByteArray& encodedPath)
{
    const int fd = ::open(encodedPath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    RegularFile file(fd, 0); // closes it on every path from here
    if (::fstat(fd, &file.status_) != 0 || !S_ISREG(file.status_.st_mode))
        return std::nullopt;
    file.size_ = std::max<qint64>(file.status_.st_size, 0);
    return file;
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : fd_(other.fd_), size_(other.size_), status_(other.status_)
{
    other.fd_ = -1;
}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept
{
    // Moving a value onto itself must not close the descriptor it is about to keep.
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.fd_;
        size_ = other.size_;
        status_ = other.status_;
        other.fd_ = -1;
    }
    return *this;
}

RegularFile::~RegularFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void RegularFile::readInto(QByteArray& bytes, qsizetype maxBytes)
{
    // Room for the whole file and one byte more, which tells whether it grew.
    bytes.resize(qsizetype(std::min<qint64>(maxBytes, size_ + 1)));
    qsizetype got = 0;
    while (got < maxBytes) {
        // The room is used up but no end was seen: the file grew, or its size was given as 0. From
        // 5000 bytes the room goes to 10000, from 1 byte to 4096, and not past maxBytes.
        if (got == bytes.size())
            bytes.resize(std::min<qsizetype>(maxBytes, std::max<qsizetype>(4096, got * 2)));
        const qsizetype wanted = bytes.size() - got;
        const ssize_t n = ::read(fd_, bytes.data() + got, size_t(wanted));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            bytes.truncate(got);
            throwErrno();
        }
        if (n == 0)
            break;
        got += n;
        // A 100-byte file is asked for 101 bytes and gives 100, which ends it here. A short read
        // before size_ bytes are in goes round again.
        if (n < wanted && got >= size_)
            break; // the end where the size said
    }
    bytes.truncate(got);
}

} // namespace platform
