#include "recipe/SaveName.h"

namespace recipe {

QString proposedName(QString name)
{
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    name.replace(QChar(0), QLatin1Char('-'));
    name.replace(QLatin1Char('"'), QLatin1Char('\''));
    return name;
}

} // namespace recipe
