#include "mail/MailMessage.h"

#include <cstdlib>

namespace mail {
namespace {

constexpr qsizetype kLineLimit = 998; // bytes of a line, CR LF not counted
constexpr qsizetype kQpLine = 76;     // characters of a quoted-printable line
constexpr qsizetype kWordLimit = 75;  // characters of an encoded word

const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

const QByteArray kCrLf = QByteArrayLiteral("\r\n");

bool has8Bit(QByteArrayView text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) > 127)
            return true;
    return false;
}

bool hasLongLine(QByteArrayView crlfText)
{
    qsizetype start = 0;
    while (start <= crlfText.size()) {
        qsizetype end = crlfText.indexOf(kCrLf, start);
        if (end < 0)
            end = crlfText.size();
        if (end - start > kLineLimit)
            return true;
        start = end + 2;
    }
    return false;
}

QByteArray hexByte(unsigned char c)
{
    static const char digits[] = "0123456789ABCDEF";
    QByteArray out("=");
    out.append(digits[c >> 4]);
    out.append(digits[c & 15]);
    return out;
}

// RFC 2047 "Q" encoding, with the narrow set of characters that may stand as they are in a
// phrase; a blank becomes an underscore.
QByteArray qEncoded(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '!' ||
        c == '*' || c == '+' || c == '-' || c == '/')
        return QByteArray(1, char(c));
    if (c == ' ')
        return QByteArrayLiteral("_");
    return hexByte(c);
}

// The text as encoded words of at most 75 characters each, folded onto continuation lines.
QByteArray encodedWords(QByteArrayView text)
{
    const QByteArray open = QByteArrayLiteral("=?windows-1252?Q?");
    const QByteArray close = QByteArrayLiteral("?=");
    QByteArray out;
    QByteArray word = open;
    for (char c : text) {
        const QByteArray piece = qEncoded(static_cast<unsigned char>(c));
        if (word.size() + piece.size() + close.size() > kWordLimit) {
            out += word + close + QByteArrayLiteral("\r\n ");
            word = open;
        }
        word += piece;
    }
    return out + word + close;
}

bool isSpecial(char c)
{
    return QByteArrayView("()<>[]:;@\\,.\"").contains(c);
}

QByteArray quotedString(QByteArrayView text)
{
    QByteArray out("\"");
    for (char c : text) {
        if (c == '"' || c == '\\')
            out.append('\\');
        out.append(c);
    }
    out.append('"');
    return out;
}

QByteArray addressLine(const char* field, QByteArrayView name, QByteArrayView address)
{
    return QByteArray(field) + displayName(name) + " <" + address.toByteArray() + ">" + kCrLf;
}

QByteArray plainAddressLine(const char* field, QByteArrayView name, QByteArrayView address)
{
    return QByteArray(field) + name.toByteArray() + " <" + address.toByteArray() + ">";
}

QByteArray subjectValue(QByteArrayView subject)
{
    if (has8Bit(subject) || QByteArrayLiteral("Subject: ").size() + subject.size() > kLineLimit)
        return encodedWords(subject);
    return subject.toByteArray();
}

} // namespace

QByteArray zoneText(std::optional<long> minutesEast)
{
    if (!minutesEast)
        return QByteArrayLiteral("+0000");
    const long minutes = std::labs(*minutesEast);
    QByteArray out(*minutesEast < 0 ? "-" : "+");
    out += QByteArray::number(minutes / 60).rightJustified(2, '0');
    out += QByteArray::number(minutes % 60).rightJustified(2, '0');
    return out;
}

QByteArray dateLine(std::time_t when)
{
    std::tm local{};
    std::optional<long> offset;
    if (localtime_r(&when, &local)) {
        offset = local.tm_gmtoff / 60;
    } else {
        gmtime_r(&when, &local);
    }
    char text[64];
    std::snprintf(text, sizeof text, "Date: %d %s %04d %02d:%02d ", local.tm_mday,
                  kMonths[local.tm_mon % 12], local.tm_year + 1900, local.tm_hour, local.tm_min);
    return QByteArray(text) + zoneText(offset) + kCrLf;
}

QByteArray crlfLines(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            out += kCrLf;
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out += kCrLf;
        } else {
            out.append(c);
        }
    }
    return out;
}

QByteArray dotStuffed(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size() + 64);
    bool lineStart = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (lineStart && c == '.')
            out.append('.');
        out.append(c);
        lineStart = c == '\n' && i > 0 && text[i - 1] == '\r';
    }
    return out;
}

QByteArray quotedPrintable(QByteArrayView crlfText)
{
    QByteArray out;
    out.reserve(crlfText.size() + crlfText.size() / 4);
    qsizetype start = 0;
    while (true) {
        qsizetype end = crlfText.indexOf(kCrLf, start);
        const bool last = end < 0;
        if (last)
            end = crlfText.size();
        qsizetype column = 0;
        for (qsizetype i = start; i < end; ++i) {
            const auto c = static_cast<unsigned char>(crlfText[i]);
            const bool atLineEnd = i + 1 == end;
            QByteArray piece;
            if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !atLineEnd))
                piece = QByteArray(1, char(c));
            else
                piece = hexByte(c);
            // A soft break "=" must fit on the line too, unless this is the line's last piece.
            const qsizetype room = atLineEnd ? kQpLine : kQpLine - 1;
            if (column + piece.size() > room) {
                out += "=\r\n";
                column = 0;
            }
            out += piece;
            column += piece.size();
        }
        if (last)
            break;
        out += kCrLf;
        start = end + 2;
    }
    return out;
}

QByteArray displayName(QByteArrayView name)
{
    if (has8Bit(name) || name.size() > kLineLimit - 16)
        return encodedWords(name);
    for (char c : name)
        if (isSpecial(c))
            return quotedString(name);
    return name.toByteArray();
}

bool needsMime(const MessageFields& f)
{
    for (QByteArrayView value :
         {QByteArrayView(f.fromAddress), QByteArrayView(f.toAddress), QByteArrayView(f.fromName),
          QByteArrayView(f.toName), QByteArrayView(f.subject), QByteArrayView(f.body)})
        if (has8Bit(value))
            return true;
    if (plainAddressLine("From: ", f.fromName, f.fromAddress).size() > kLineLimit ||
        plainAddressLine("To: ", f.toName, f.toAddress).size() > kLineLimit ||
        QByteArrayLiteral("Subject: ").size() + f.subject.size() > kLineLimit)
        return true;
    return hasLongLine(crlfLines(f.body));
}

Message composeMessage(const MessageFields& f, std::time_t when)
{
    Message m;
    m.headerLines << dateLine(when);
    const QByteArray origin =
        QByteArrayLiteral("X-Origin: Message created by Nimbra mail system\r\n");
    m.headerLines << addressLine("From: ", f.fromName, f.fromAddress)
                  << addressLine("To: ", f.toName, f.toAddress)
                  << "Subject: " + subjectValue(f.subject) + kCrLf;
    if (!needsMime(f)) {
        m.headerLines << origin + kCrLf;
        m.body = crlfLines(f.body);
        return m;
    }
    m.headerLines << origin << QByteArrayLiteral("MIME-Version: 1.0\r\n")
                  << QByteArrayLiteral("Content-Type: text/plain; charset=windows-1252\r\n")
                  << QByteArrayLiteral("Content-Transfer-Encoding: quoted-printable\r\n\r\n");
    m.body = quotedPrintable(crlfLines(f.body));
    return m;
}

} // namespace mail
