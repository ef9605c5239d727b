#pragma once
// Reads a message the way a mail program does (RFC 5322 header, RFC 2047 encoded words, RFC 2045
// quoted-printable) and holds it against the values the sender was given. Written apart from the
// sender's own encoders, so that a fault in one is not repeated in the other.

#include "mail/MailMessage.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace mailcheck {

// The Date line of every message the tests send: the clock stands at 2001-02-03 09:05, TZ UTC.
constexpr std::time_t kSent = 981191100;
inline const QByteArray kDateLine = QByteArrayLiteral("Date: 3 Feb 2001 09:05 +0000\r\n");
// The unique part of the Message-ID where a test fixes it.
inline const QByteArray kUniquePart = QByteArrayLiteral("0123456789abcdef0123456789abcdef");

// The text with every CR LF, lone CR and lone LF made a CR LF.
QByteArray crlf(QByteArrayView text);

// Quoted-printable decoded, or nothing when the text breaks a rule an encoder must keep: a line
// over 76 characters, a lone CR or LF, "=" not followed by two upper-case hex digits or a line
// break, a byte other than a printable one or a blank, a blank at the end of a line.
std::optional<QByteArray> decodeQuotedPrintable(QByteArrayView text);

// A display name or subject as it stands in an unfolded header: encoded words (in the charset,
// "Q") decoded, a quoted string unquoted, anything else as it is; nothing when malformed.
std::optional<QByteArray> decodePhrase(QByteArrayView value,
                                       mail::Charset charset = mail::Charset::Windows1252);

// Empty when `data`, a message as a server keeps it (the transparency periods removed, ending
// with the CR LF that comes before the end of data), reads back as `fields`: the header in its
// order with the MIME lines exactly when the message needs them, no header line over 998 bytes
// and none holding encoded words over 76, a Message-ID of 32 hexadecimal digits and the sender's
// domain, every value decoding to what was given, and the body decoding to the given body with its
// line breaks made CR LF. A plain 7-bit message must be byte for byte what was given. Else what is
// wrong.
QString check(const QByteArray& data, const mail::MessageFields& fields);

// The message's data out of what a client sent in one SMTP conversation, the transparency
// periods removed, as a server keeps it; nothing when there is no whole message.
std::optional<QByteArray> dataOfConversation(const QByteArray& received);

} // namespace mailcheck
