#pragma once
// The names sync services give the other version of a file changed on two machines before they
// met. The copy lies beside the file, named after it:
//
//   Syncthing: NAME.sync-conflict-YYYYMMDD-HHMMSS-DEVICE.EXT, DEVICE being the first seven
//              characters of the ID of the device that made the change (older versions leave
//              "-DEVICE" out);
//   Nextcloud: NAME (conflicted copy YYYY-MM-DD HHMMSS).EXT, newer clients with the user's name
//              before the date: NAME (conflicted copy USER YYYY-MM-DD HHMMSS).EXT.
//
// EXT is the file's extension from its last dot, and may be absent (then so is its dot). The
// date and time must be a real date and time of day: a name that only looks like one is a name.

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <optional>

namespace conflicts {

enum class Service { Syncthing, Nextcloud };

struct ConflictName
{
    QByteArray original; // the name of the file the copy belongs beside
    Service service = Service::Syncthing;
    QDateTime when; // when the copy was made, as its name says (the clock of the machine)
};

// What the file name says, when it is the name of a conflict copy. Works on the file system's
// bytes; a name with folders before it ("a/b/NAME...") keeps them in `original`.
std::optional<ConflictName> conflictOf(QByteArrayView fileName);

// A quick look that is true for every conflict copy's name (and for some other names).
bool mayBeConflict(QByteArrayView fileName);

} // namespace conflicts
