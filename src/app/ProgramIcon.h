#pragma once
// The program's own picture, on its windows: a recipe book with a whisk. The name it is
// installed under in the desktop's icon theme, else the same file from the program's resources.

#include <QIcon>

namespace app {

QIcon programIcon();

} // namespace app
