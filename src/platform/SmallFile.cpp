#include "platform/SmallFile.h"

#include "platform/IoError.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Closes the descriptor on every path.
class Descriptor
{
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

std::optional<QByteArray> readSmallFile(const QString& path, qsizetype maxBytes)
{
    // Opened without waiting, so that a pipe put there does not block the open itself; what was
    // opened is then checked, not the name, which may have changed in between.
    const Descriptor fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0)
        return std::nullopt;
    struct stat info
    {
    };
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;

    QByteArray bytes;
    bytes.resize(qsizetype(std::min<qint64>(maxBytes, std::max<qint64>(info.st_size, 0))));
    qsizetype got = 0;
    while (got < maxBytes) {
        if (got == bytes.size())
            bytes.resize(std::min<qsizetype>(maxBytes, std::max<qsizetype>(4096, got * 2)));
        const ssize_t n = ::read(fd.get(), bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throwErrno();
        if (n == 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    return bytes;
}

} // namespace platform
