#pragma once
// What a screen reader is told each window is. Qt calls a window made from a plain QWidget (the
// recipe book, the help viewer, the shopping list) a "client" part of some other window, and
// AT-SPI shows it as a filler, so a screen reader does not announce it as a window at all; here
// such a window says it is one. Dialogs, main windows and every control keep the role Qt gives.

namespace platform {

// Installs the rule for every window of the application; once, after the application object
// exists.
void installAccessibleRoles();

} // namespace platform
