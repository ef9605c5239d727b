#pragma once
// Reads one of the program's small settings files (mjl.ini, mail.ini) whole, up to a bound. Only
// a regular file is read (platform/RegularFile.h): a named pipe or a device of that name counts
// as a file that cannot be opened. A file longer than the bound is read up to the bound; the
// rest is never looked at.

#include <QByteArray>
#include <QString>
#include <optional>

namespace platform {

// The first `maxBytes` bytes of the file at `path` (all of it when shorter). Nothing when it
// cannot be opened or is not a regular file; IoError with the system's text when a read fails
// after opening.
std::optional<QByteArray> readSmallFile(const QString& path, qsizetype maxBytes);

} // namespace platform
