/*
 * Joins RegularFile's open and its bounded read in one call; the descriptor is closed on return
 * and also when readInto throws.
 */
#include "platform/SmallFile.h"

#include "platform/RegularFile.h"

namespace platform {

std::optional<QByteArray> readSmallFile(const QString& path, qsizetype maxBytes)
{
    std::optional<RegularFile> file = RegularFile::open(path);
    if (!file)
        return std::nullopt;
    QByteArray bytes;
    file->readInto(bytes, maxBytes);
    return bytes;
}

} // namespace platform
