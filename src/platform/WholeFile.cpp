#include "platform/WholeFile.h"

#include "platform/IoError.h"

#include <QFileInfo>
#include <cerrno>

namespace platform {

std::optional<QString> openWholeFile(AtomicFile& file, const QString& path)
{
    errno = 0;
    if (!file.open()) {
        // A folder of that name, or a file that may not be written, is refused before any
        // system call fails.
        int error = errno;
        if (error == 0)
            error = QFileInfo(path).isDir() ? EISDIR : EACCES;
        return systemText(error);
    }
    return std::nullopt;
}

std::optional<QString> writeWholeFile(const QString& path,
                                      const std::function<void(AtomicFile&)>& write)
{
    AtomicFile file(path);
    if (const auto failure = openWholeFile(file, path))
        return failure;
    try {
        write(file);
        file.commit();
    } catch (const IoError& e) {
        return e.text();
    }
    return std::nullopt;
}

} // namespace platform
