#pragma once
// The view settings file mjl.ini: three bytes, '1' or '0' each, for the toolbar, the tooltips and
// the status bar. Reading is lenient: only the first three bytes count, a toggle is on only for
// '1', and a byte 26 ends what is readable.

#include "platform/ViewToggles.h"

#include <QByteArray>
#include <optional>

namespace platform {
class Dialogs;
}

namespace app {

using platform::ViewToggles;

// The toggles that these bytes mean.
ViewToggles parseViewSettings(const QByteArray& bytes);
QByteArray viewSettingsBytes(const ViewToggles& toggles);

// Reads mjl.ini in the program directory. When it cannot be opened, creates it holding "111"
// (if it can) and gives nothing, so the caller keeps its initial state. Never shows a box.
std::optional<ViewToggles> readViewSettingsFile();

// Writes mjl.ini in the program directory, replacing it atomically. When it cannot be created,
// asks Abort or Retry for as long as the user retries. A failure while writing raises
// platform::IoError.
void writeViewSettingsFile(const ViewToggles& toggles, platform::Dialogs& dialogs);

} // namespace app
