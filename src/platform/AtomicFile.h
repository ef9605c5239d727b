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

namespace platform {

class AtomicFile
{
public:
    explicit AtomicFile(const QString& path);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // False when the file cannot be created there (no such folder, no rights, a folder of that
    // name) or the file there may not be written (no write permission for this user; for root,
    // no write bit at all); nothing has been touched then.
    bool open();
    // These raise IoError with the system's text; the old file is kept.
    void write(QByteArrayView bytes);
    void commit();

private:
    [[noreturn]] void fail(int error);
    void discard();

    void link();

    QByteArray target_;
    QByteArray temp_; // the temporary's name, once it has one
    int fd_ = -1;
    bool unnamed_ = false;
};

} // namespace platform
