/*
 * Looks up the folder picture through the shared themed-picture helper.
 */
#include "category/CategoryIcon.h"

#include "platform/Pictures.h"

namespace category {

QIcon folderPicture()
{
    return platform::themedPicture(QLatin1StringView("folder"));
}

} // namespace category
