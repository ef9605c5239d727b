#pragma once
// Puts a folder's entries on disk, so that a rename, a new link or a removal in it survives a
// power cut. The change itself has happened by then, so a folder that cannot be opened or synced
// is passed over: the caller has nothing to undo.

#include <QString>

namespace platform {

void syncFolder(const QString& folder);
// The same for a folder the caller holds open.
void syncFolder(int folderFd);

} // namespace platform
