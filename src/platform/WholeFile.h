#pragma once
// Writes a file the user chose (an export, a PDF) whole, through AtomicFile: the old file at that
// path, if any, stays as it was until the new one is complete, and after a failure nothing is
// left behind. The caller has asked before choosing a path where a file is.

#include "platform/AtomicFile.h"

#include <QString>
#include <functional>
#include <optional>

namespace platform {

// Opens `file`, made for `path`. The system's text when it cannot be made there, or none.
std::optional<QString> openWholeFile(AtomicFile& file, const QString& path);

// `write` hands the file its bytes, piece by piece. The system's text for what failed (the file
// could not be made there, a write ran out of room), or none once the file is in place.
std::optional<QString> writeWholeFile(const QString& path,
                                      const std::function<void(AtomicFile&)>& write);

// The error box's text for a file that could not be written: where, and the system's reason.
inline QString couldNotWriteText(const QString& path, const QString& reason)
{
    return QStringLiteral("Could not write %1: %2").arg(path, reason);
}

} // namespace platform
