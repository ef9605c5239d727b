#pragma once
// The pictures of the toolbar buttons: the desktop's icon theme where it has them, and small
// pictures of our own where it does not (a bare machine has no theme). Qt derives the disabled
// image from the normal one.

#include <QIcon>
#include <QString>

namespace app {

// `button` is the button's name (SpeedButton1, OpenBtn, ...).
QIcon toolbarIcon(const QString& button);

// The program's own picture, on its windows: a cooking pot.
QIcon programIcon();

} // namespace app
