#pragma once
// Replaces a file atomically: the new content goes to a temporary file beside the target, which
// takes the target's place only once complete. Until then, and after any failure, the old file
// stays byte for byte what it was.

#include <QByteArrayView>
#include <QSaveFile>
#include <QString>

namespace platform {

class AtomicFile
{
public:
    explicit AtomicFile(const QString& path);

    // False when the file cannot be created there (no such folder, no rights, a folder of that
    // name); nothing has been touched then.
    bool open();
    // These raise IoError with the system's text; the old file is kept.
    void write(QByteArrayView bytes);
    void commit();

private:
    [[noreturn]] void fail();
    QString path_;
    QSaveFile file_;
};

} // namespace platform
