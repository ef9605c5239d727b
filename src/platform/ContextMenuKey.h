#pragma once
// Shift+F10 opens the menu of the control that has the focus, as the Menu key does: the key
// desktops give a context menu on keyboards without a Menu key (a field's spelling corrections
// would otherwise be out of reach without a mouse). The menu is the one the Menu key brings up,
// about the place of the caret or the current row.

class QApplication;

namespace platform {

// Installs the key for every window of the application; once, after the application object
// exists.
void installContextMenuKey(QApplication& app);

} // namespace platform
