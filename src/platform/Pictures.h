#pragma once
// The pictures of the program: the desktop's icon theme where it has them, and SVG files of our
// own in the program's resources where it does not (a bare machine has no theme). Our stand-in
// for the theme's picture NAME is data/icons/theme/NAME.svg; pictures of our own that a theme
// never replaces are data/icons/NAME.svg. Qt derives a button's disabled image from the normal
// one.

#include <QIcon>
#include <QLatin1StringView>

namespace platform {

// The icon that the desktop's theme calls `name` (a freedesktop name such as "document-new"),
// else our own picture of that name.
QIcon themedPicture(QLatin1StringView name);

// Our own picture `name`.
QIcon ownPicture(QLatin1StringView name);

} // namespace platform
