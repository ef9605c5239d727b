#pragma once
// When a modal dialog or box closes, or a window of its own made over another (the recipe book,
// the help) closes while it has the focus, the window that opened it becomes the active window
// again, with its keyboard focus where it was. A window manager usually does this; without one (and
// the program must work without one) the focus would go to the screen's root, and no shortcut would
// reach the program until a click.

class QApplication;

namespace platform {

// Installs the rule for every window of the application; once, after the application
// object exists.
void installFocusReturn(QApplication& app);

} // namespace platform
