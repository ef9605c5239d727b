#pragma once
// A file opened for reading only when it is a regular file: a named pipe or a device put where a
// file is expected would hold the reader until someone writes to it, or never end, so it counts
// as a file that cannot be opened, as a folder does. The file is opened without waiting (a pipe
// does not block the open itself) and what was opened is checked, not the name, which may have
// changed in between. Closed when the value goes.

#include <QByteArray>
#include <QString>
#include <optional>
#include <sys/stat.h>

namespace platform {

class RegularFile
{
public:
    // Nothing when the file cannot be opened (missing, no rights) or is not a regular file.
    static std::optional<RegularFile> open(const QString& path);
    // The same for a path in the file system's own bytes.
    static std::optional<RegularFile> open(const QByteArray& encodedPath);

    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    int descriptor() const { return fd_; }
    // The size when it was opened.
    qint64 size() const { return size_; }
    // What the file system said of the file when it was opened (its size, times, inode).
    const struct stat& status() const { return status_; }

    // Reads from where the file stands, up to `maxBytes` bytes or its end, into `bytes`, which
    // then holds just what was read and keeps its room for another file. Stops at the end the
    // size promised without one more read to find it; a file that grew meanwhile is read on.
    // IoError with the system's text when a read fails.
    void readInto(QByteArray& bytes, qsizetype maxBytes);

private:
    RegularFile(int fd, qint64 size) : fd_(fd), size_(size) {}
    int fd_ = -1;
    qint64 size_ = 0;
    struct stat status_
    {
    };
};

} // namespace platform
