#pragma once
// Picture 0 of the category list: a folder, 16 by 16 for the report view and 32 by 32 for large
// icons. The desktop theme's folder icon when it has one, our own picture otherwise.

#include <QIcon>

namespace category {

QIcon folderPicture();

} // namespace category
