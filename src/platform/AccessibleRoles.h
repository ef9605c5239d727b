#pragma once
// What a screen reader is told each window and link is. Qt calls a window made from a plain
// QWidget (the recipe book, the help viewer, the shopping list) a "client" part of some other
// window, and AT-SPI shows it as a filler, so a screen reader does not announce it as a window at
// all; here such a window says it is one. A LinkLabel says it is a link, named by its text, that
// can be pressed. The program's memos and one-line fields tell their text as TextAccessible.h
// says. Dialogs, main windows and every other control keep the roles Qt gives them.

namespace platform {

// Installs the rules for every window of the application; once, after the application object
// exists.
void installAccessibleRoles();

} // namespace platform
