#include "mail/MailSnapshot.h"

namespace mail {

QString recipeMessageText(const QString& note, const MailSnapshot& r)
{
    const QString crlf = QStringLiteral("\r\n");
    return note + crlf + QStringLiteral("Recipe from Marjolet") + crlf + r.MailName +
           QStringLiteral(" (") + r.MailDate + QStringLiteral(") ") + QStringLiteral("from ") +
           r.MailFrom + crlf + QStringLiteral("Ingredients:") + crlf + r.MailIngredients + crlf +
           QStringLiteral("Directions:") + crlf + r.MailDirections;
}

} // namespace mail
