#pragma once
// What goes out between DATA and the end of data: the header lines and the body, built from the
// values the sender is given (bytes in Windows-1252 or UTF-8, as they say). Line breaks of the
// body all become CR LF; a message that is not plain 7-bit text with short lines says what it is
// (MIME with its character set, quoted-printable, encoded words). Dot-stuffing is the last step
// on the wire.

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <ctime>
#include <optional>

namespace mail {

// How the bytes of the values are to be read: Windows-1252, the program's own code page, or
// UTF-8 for text that Windows-1252 cannot hold.
enum class Charset { Windows1252, Utf8 };

// "windows-1252" or "utf-8", as MIME names them.
QByteArray charsetName(Charset charset);

struct MessageFields
{
    QByteArray fromAddress;
    QByteArray toAddress;
    QByteArray fromName;
    QByteArray toName;
    QByteArray subject;
    QByteArray body;
    Charset charset = Charset::Windows1252;
};

struct Message
{
    // Each line with its CR LF; the last one is followed by the empty line that ends the header.
    QByteArrayList headerLines;
    // CR LF line breaks, quoted-printable when the header says so; not yet dot-stuffed.
    QByteArray body;
};

// The zone as +HHMM or -HHMM for an offset in minutes east of UTC; "+0000" when unknown.
QByteArray zoneText(std::optional<long> minutesEast);

// "Date: 3 Feb 2001 09:05 +0100" and CR LF: local time at `when`, with the offset in force at
// that moment and English month names whatever the locale.
QByteArray dateLine(std::time_t when);

// Every lone CR, lone LF and CR LF becomes CR LF.
QByteArray crlfLines(QByteArrayView text);

// Doubles the period that begins a line (at the start and after every CR LF).
QByteArray dotStuffed(QByteArrayView text);

// Quoted-printable of CR LF text: CR LF stays a hard line break, lines are cut at 76 characters
// with soft breaks.
QByteArray quotedPrintable(QByteArrayView crlfText);

// A display name as it goes into From or To: as given, as a quoted string when it holds a
// character with a meaning in an address, as encoded words when it has bytes above 127. (A name
// too long for the header line goes out as encoded words too.)
QByteArray displayName(QByteArrayView name, Charset charset = Charset::Windows1252);

// 128 random bits from the system's source, as 32 hexadecimal digits: the unique part of a
// Message-ID.
QByteArray randomUniquePart();

// What follows the "@" of the Message-ID: the domain of the sender's address, when the address
// as a whole is one (a local part, "@", a domain: "ann>RCPT TO:<evil@x.org" is none), else
// "marjolet.invalid".
QByteArray messageIdDomain(QByteArrayView address);

// Whether the message needs MIME: a byte above 127 in the body or a header value, or a line
// over 998 bytes.
bool needsMime(const MessageFields& fields);

// Date, From, To, Subject, Message-ID (`uniquePart` and the sender's domain), X-Origin and, when
// the message needs them, the MIME lines. No header line passes 998 bytes; encoded words keep
// to 75 characters and the lines that hold them to 76.
Message composeMessage(const MessageFields& fields, std::time_t when, QByteArrayView uniquePart);

} // namespace mail
