/*
 * Builds icons from resource paths made of the bare name; themedPicture asks the theme first.
 */
#include "platform/Pictures.h"

namespace platform {

QIcon themedPicture(QLatin1StringView name)
{
    return QIcon::fromTheme(name, QIcon(QStringLiteral(":/icons/theme/%1.svg").arg(name)));
}

QIcon ownPicture(QLatin1StringView name)
{
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(name));
}

} // namespace platform
