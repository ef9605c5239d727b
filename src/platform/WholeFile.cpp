#include "platform/WholeFile.h"

#include "platform/IoError.h"

#include <QFileInfo>
#include <cerrno>

namespace platform {

std::optional<QString> writeWholeFile(const QString& path,
                                      const std::function<void(AtomicFile&)>& write)
{
    AtomicFile file(path);
    errno = 0;
    if (!file.open()) {
        // A folder of that name, or a file that may not be written, is refused before any
        // system call fails.
        int error = errno;
        if (error == 0)
            error = QFileInfo(path).isDir() ? EISDIR : EACCES;
        return systemText(error);
    }
    try {
        write(file);
        file.commit();
    } catch (const IoError& e) {
        return e.text();
    }
    return std::nullopt;
}

} // namespace platform
