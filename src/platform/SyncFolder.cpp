/*
 * Calls fsync on a folder, through a descriptor opened just for that or through the caller's own,
 * which is left open.
 */
#include "platform/SyncFolder.h"

#include <QFile>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

void syncFolder(const QString& folder)
{
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    syncFolder(fd);
    ::close(fd);
}

void syncFolder(int folderFd)
{
    (void)::fsync(folderFd);
}

} // namespace platform
