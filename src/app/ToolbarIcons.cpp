#include "app/ToolbarIcons.h"

namespace app {

QIcon themedIcon(const char* theme, const char* fallback)
{
    return QIcon::fromTheme(QLatin1String(theme), QIcon(QLatin1String(fallback)));
}

QIcon programIcon()
{
    // The name it is installed under in the desktop's icon theme.
    return QIcon::fromTheme(QStringLiteral(MARJOLET_APP_ID),
                            QIcon(QStringLiteral(":/icons/marjolet.svg")));
}

} // namespace app
