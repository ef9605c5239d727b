#include "platform/AtomicFile.h"

#include "platform/IoError.h"
#include "platform/SyncFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace platform {
namespace {

mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// A save never replaces a file that may not be written: one this user has no write permission
// for, and, for root (whom the permission bits do not bind), one with no write bit at all.
// Leaves errno saying why not.
bool mayReplace(const QByteArray& path, const struct stat& st)
{
    if ((st.st_mode & 0222) == 0) {
        errno = EACCES;
        return false;
    }
    return ::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) == 0;
}

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash > 0 ? path.left(slash) : QByteArray("/");
}

// A hidden name beside the target for the moment before the rename: "." and the target's name,
// shortened so that with `suffix` it stays within what the file system holds in a name (a
// target of the longest name the file system takes would otherwise fail to save).
QByteArray besideTarget(const QByteArray& target, const QByteArray& suffix)
{
    const qsizetype slash = target.lastIndexOf('/');
    QByteArray leaf = target.mid(slash + 1);
    const qsizetype room = NAME_MAX - 1 - suffix.size();
    if (leaf.size() > room) {
        qsizetype cut = room;
        // Not inside a UTF-8 sequence.
        while (cut > 0 && (uchar(leaf[cut]) & 0xC0) == 0x80)
            --cut;
        leaf.truncate(cut);
    }
    return target.left(slash + 1) + '.' + leaf + suffix;
}

} // namespace

AtomicFile::AtomicFile(const QString& path)
{
    // Saving through a link replaces the file it points to, not the link.
    const QFileInfo info(path);
    const QString real = info.isSymLink() && !info.canonicalFilePath().isEmpty()
                             ? info.canonicalFilePath()
                             : info.absoluteFilePath();
    target_ = QFile::encodeName(real);
}

AtomicFile::AtomicFile(const QString& path, mode_t newFileMode) : AtomicFile(path)
{
    newFileMode_ = newFileMode;
}

AtomicFile::~AtomicFile()
{
    discard();
}

bool AtomicFile::open()
{
    struct stat st
    {
    };
    const bool exists = ::stat(target_.constData(), &st) == 0;
    // A false return leaves errno saying why, for whoever reports it.
    if (exists && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if (exists && !mayReplace(target_, st))
        return false;
    // The new file keeps the old one's permissions, or gets those of a newly made file.
    return openTemporary(exists ? (st.st_mode & 07777) : (newFileMode_ & ~currentUmask()));
}

bool AtomicFile::openNew()
{
    return openTemporary(newFileMode_ & ~currentUmask());
}

bool AtomicFile::openTemporary(mode_t mode)
{
    fd_ = ::open(folderOf(target_).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    unnamed_ = fd_ >= 0;
    if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        QByteArray pattern = besideTarget(target_, ".XXXXXX");
        fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd_ >= 0)
            temp_ = pattern;
    }
    if (fd_ < 0)
        return false;
    ::fchmod(fd_, mode);
    return true;
}

void AtomicFile::write(QByteArrayView bytes)
{
    const char* p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        p += n;
        left -= n;
    }
}

void AtomicFile::link()
{
    // A name beside the target, for the moment between linking and renaming.
    const QByteArray procPath = "/proc/self/fd/" + QByteArray::number(fd_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = besideTarget(
            target_, '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36));
        if (::linkat(AT_FDCWD, procPath.constData(), AT_FDCWD, name.constData(),
                     AT_SYMLINK_FOLLOW) == 0) {
            temp_ = name;
            return;
        }
        if (errno != EEXIST)
            fail(errno);
    }
    fail(EEXIST);
}

void AtomicFile::sync()
{
    if (::fsync(fd_) != 0)
        fail(errno);
}

void AtomicFile::commit()
{
    if (::fsync(fd_) != 0)
        fail(errno);
    if (unnamed_)
        link();
    if (::rename(temp_.constData(), target_.constData()) != 0)
        fail(errno);
    temp_.clear();
    // The new file is on disk (fsync) and in place (rename): the save has happened, whatever
    // closing the descriptor or syncing the folder says now.
    struct stat st
    {
    };
    if (::fstat(fd_, &st) == 0)
        committed_ = st;
    ::close(fd_);
    fd_ = -1;
    syncFolder(QFile::decodeName(folderOf(target_)));
}

std::optional<QString>
AtomicFile::commitNew(const std::function<std::optional<QString>(int)>& names,
                      FolderSync folderSync)
{
    if (::fsync(fd_) != 0)
        fail(errno);
    const QByteArray procPath = "/proc/self/fd/" + QByteArray::number(fd_);
    for (int n = 0;; ++n) {
        const std::optional<QString> name = names(n);
        if (!name) {
            discard();
            return std::nullopt;
        }
        const QByteArray path = QFile::encodeName(*name);
        // Neither a link nor a rename without replacing ever takes a name a file already has.
        int done = unnamed_ ? ::linkat(AT_FDCWD, procPath.constData(), AT_FDCWD, path.constData(),
                                       AT_SYMLINK_FOLLOW)
                            : ::renameat2(AT_FDCWD, temp_.constData(), AT_FDCWD, path.constData(),
                                          RENAME_NOREPLACE);
        if (done != 0 && !unnamed_ && errno == EINVAL) {
            // A file system without renames that refuse to replace: a link refuses as well.
            done = ::link(temp_.constData(), path.constData());
            if (done == 0)
                ::unlink(temp_.constData());
        }
        if (done == 0) {
            if (!unnamed_)
                temp_.clear();
            ::close(fd_);
            fd_ = -1;
            if (folderSync == FolderSync::Now)
                syncFolder(QFile::decodeName(folderOf(path)));
            return *name;
        }
        if (errno != EEXIST)
            fail(errno);
    }
}

void AtomicFile::fail(int error)
{
    discard();
    throw IoError(systemText(error));
}

void AtomicFile::discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.isEmpty()) {
        ::unlink(temp_.constData());
        temp_.clear();
    }
}

} // namespace platform
