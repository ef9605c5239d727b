/*
 * Prefers the theme's icon, but builds the ownPicture fallback on each call.
 */
#include "app/ProgramIcon.h"

#include "platform/Pictures.h"

namespace app {

QIcon programIcon()
{
    return QIcon::fromTheme(QStringLiteral(MARJOLET_APP_ID),
                            platform::ownPicture(QLatin1StringView("marjolet")));
}

} // namespace app
