#pragma once
// The pictures of the program: the desktop's icon theme where it has them, and SVG files of our
// own in the program's resources where it does not (a bare machine has no theme). Qt derives a
// button's disabled image from the normal one.

#include <QIcon>
#include <QString>

namespace app {

// The icon `theme` names in the desktop's theme (a freedesktop name such as "document-new"),
// else the SVG picture `fallback` (a resource path).
QIcon themedIcon(const char* theme, const char* fallback);

// The program's own picture, on its windows: a recipe book with a whisk. The same file is
// installed into the desktop's icon theme.
QIcon programIcon();

} // namespace app
