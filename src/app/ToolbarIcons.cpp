#include "app/ToolbarIcons.h"

namespace app {

QIcon themedIcon(const char* theme, const char* fallback)
{
    return QIcon::fromTheme(QLatin1String(theme), QIcon(QLatin1String(fallback)));
}

QIcon programIcon()
{
    return QIcon::fromTheme(QStringLiteral("marjolet"),
                            QIcon(QStringLiteral(":/icons/marjolet.svg")));
}

} // namespace app
