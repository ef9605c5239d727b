#pragma once
// What the sender reads from the server's replies beyond "25": the extensions an EHLO reply
// offers (RFC 5321, 3207, 4954) and the steps of a login (AUTH). Both take one whole reply, all
// its lines with their CR LF, as the connection reads it.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace mail {

struct EhloOffers
{
    bool startTls = false;
    bool authPlain = false;
    bool authLogin = false;
};

// The keywords of a successful EHLO reply after its first line (the server's name): STARTTLS,
// and the mechanisms of AUTH (also in the older "AUTH=" form). Case does not matter.
EhloOffers readEhloOffers(QByteArrayView reply);

struct AuthReply
{
    enum Kind { Accepted, Challenge, Refused };
    Kind kind = Refused;
    // A challenge's text, decoded from base64.
    QByteArray challenge;
};

// 235 accepts the login; 334 with base64 text (or none) asks for the next answer; anything
// else, a 334 whose text is not base64 among it, refuses.
AuthReply readAuthReply(QByteArrayView reply);

// The reply's text as a person reads it, plain text: its lines without CR, joined by LF. A line
// of well-formed UTF-8 shows as its characters, with '?' for each control character and each
// character that disguises a line (platform::disguisesText); in any other line each byte outside
// printable ASCII becomes '?'.
QString replyText(QByteArrayView reply);

} // namespace mail
