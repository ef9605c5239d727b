/*
 * Puts together the text of an outgoing mail from the user's note and its content, joined with CR
 * LF and with no state kept.
 */
#include "mail/MailSnapshot.h"

namespace mail {

QString recipeMessageText(const QString& note, const MailSnapshot& r)
{
    const QString crlf = QStringLiteral("\r\n");
    return note + crlf + QStringLiteral("Recipe from Marjolet") + crlf + r.name +
           QStringLiteral(" (") + r.date + QStringLiteral(") ") + QStringLiteral("from ") + r.from +
           crlf + QStringLiteral("Ingredients:") + crlf + r.ingredients + crlf +
           QStringLiteral("Directions:") + crlf + r.directions;
}

QString textMessageText(const QString& note, const QString& text)
{
    const QString crlf = QStringLiteral("\r\n");
    // Only one break goes: a text ending in two CR LF keeps the first.
    return note + crlf + (text.endsWith(crlf) ? text.chopped(crlf.size()) : text);
}

} // namespace mail
