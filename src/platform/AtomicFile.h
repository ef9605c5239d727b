#pragma once
// Replaces a file atomically: the new content goes to a temporary file beside the target, which
// takes the target's place only once complete and on disk; the folder is synced after the rename,
// so a completed save survives a power cut. Until then, and after any failure, the old file stays
// byte for byte what it was, and no temporary file is left behind.
//
// A rename would replace a write-protected file as readily as any other, so the target's own
// permission is checked first: a file that may not be written is never replaced.
//
// The temporary file has no name while it is written (O_TMPFILE), so a process killed mid-save
// leaves nothing behind; it is given a name only for the rename that puts it in place. Where
// the file system cannot make unnamed files, a named temporary serves.
//
// Written with the system calls themselves rather than QSaveFile, which reports a short write on
// a full device as "Unknown error": the user is told the system's own reason.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <sys/types.h>

namespace platform {

class AtomicFile
{
public:
    explicit AtomicFile(const QString& path);
    // A file made where none was gets `mode` (less the umask) instead of 0666 less the umask: for
    // files that only their user may read.
    AtomicFile(const QString& path, mode_t newFileMode);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // False when the file cannot be created there (no such folder, no rights, a folder of that
    // name) or the file there may not be written (no write permission for this user; for root,
    // no write bit at all); nothing has been touched then, and errno says why.
    bool open();
    // These raise IoError with the system's text; the old file is kept.
    void write(QByteArrayView bytes);
    // Puts what was written on disk, so that a commit after it has only the name left to give.
    void sync();
    void commit();
    // After commit: what the file system says of the file now in the target's place (its inode,
    // size and times); none if it could not say.
    const std::optional<struct stat>& committedStatus() const { return committed_; }

    // For a file that must not replace any other: open() without looking at a file of the
    // target's name (commitNew never touches it), and the complete file put in place under the
    // first name of `names` (paths in the target's folder) that no file has yet, by a link or a
    // rename that fails rather than replace. Returns the name taken; none when every name is
    // taken. Other failures raise IoError; nothing is left behind.
    //
    // The file is on disk before it takes its name either way. FolderSync::Now syncs the folder
    // too, so that the name survives a power cut; Later leaves that to the caller, who writes
    // many files and syncs their folder once for all of them (platform::syncFolder): a power cut
    // may then lose the last names given, never a part of a file.
    enum class FolderSync { Now, Later };
    bool openNew();
    std::optional<QString> commitNew(const std::function<std::optional<QString>(int)>& names,
                                     FolderSync folderSync = FolderSync::Now);

private:
    bool openTemporary(mode_t mode);
    [[noreturn]] void fail(int error);
    void discard();

    void link();

    QByteArray target_;
    QByteArray temp_; // the temporary's name, once it has one
    int fd_ = -1;
    bool unnamed_ = false;
    std::optional<struct stat> committed_;
    mode_t newFileMode_ = 0666;
};

} // namespace platform
