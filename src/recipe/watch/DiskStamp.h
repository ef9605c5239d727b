#pragma once
// What a recipe window knows of its file as it last read or wrote it: where the file is (device
// and inode), its size and times, and a hash of its bytes (BLAKE2b, a third of SHA-256's time on
// a large recipe). A file whose status still matches is taken as unchanged; one whose status
// moved on is read again and compared by its bytes, so a touch, a change of rights or a copy of
// the same bytes put in its place changes nothing.

#include <QByteArray>
#include <QByteArrayView>
#include <QCryptographicHash>
#include <QString>
#include <sys/stat.h>

namespace platform {
class RegularFile;
}

namespace recipe::watch {

struct DiskStamp
{
    dev_t device = 0;
    ino_t inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    QByteArray hash;

    static DiskStamp of(const struct stat& status, QByteArray hash);

    bool operator==(const DiskStamp&) const = default;

    // The file system says nothing of this file changed: same file, size and times.
    bool sameStatus(const struct stat& status) const;
    // Only the inode's own change time differs (its rights or owner changed, or it was linked
    // or renamed): its bytes cannot have changed.
    bool sameBytesStatus(const struct stat& status) const;
};

// The hash kept of a file's bytes, fed piece by piece.
class BytesHash
{
public:
    void add(QByteArrayView bytes) { hash_.addData(bytes); }
    QByteArray result() const { return hash_.result(); }

private:
    QCryptographicHash hash_{QCryptographicHash::Blake2b_256};
};

// The stamp of an open file: its status when it was opened and the hash of all its bytes, read
// from its start whatever was read of it before. A read that fails raises platform::IoError.
DiskStamp stampOf(const platform::RegularFile& file);

// What became of a file since its stamp was taken.
enum class Change {
    None,      // nothing, or nothing but its status: `now` holds the status as it is
    Rewritten, // other bytes under the same name (written in place or replaced)
    Unread,    // its bytes may have changed but cannot be read now (no rights)
    Moved,     // gone from its name, and found under another in the same folder: `movedTo`
    Gone,      // gone from its name and from its folder
    Unknown,   // its folder cannot be looked at, or no file is under its name: nothing to say
};

struct Look
{
    Change change = Change::Unknown;
    DiskStamp now;   // None, Rewritten: the file as it is now
    QString movedTo; // Moved: its path now
};

// Looks at the file at `path` that `known` was taken of.
Look look(const DiskStamp& known, const QString& path);

} // namespace recipe::watch
