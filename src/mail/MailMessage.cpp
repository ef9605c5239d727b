#include "mail/MailMessage.h"

#include "platform/utf8.h"

#include <QRandomGenerator>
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

// The text as encoded words of at most 75 characters each, folded onto continuation lines that
// begin with a blank, no line over 76 characters: the first word fits in `firstRoom`, what the
// header line leaves of 76 after its name. At least one word, empty when the text is.
// A character of UTF-8 is never split between two words: its bytes are one piece.
QByteArray encodedWords(QByteArrayView text, qsizetype firstRoom, Charset charset)
{
    const QByteArray open = "=?" + charsetName(charset) + "?Q?";
    const QByteArray close = QByteArrayLiteral("?=");
    QByteArray out;
    QByteArray word = open;
    qsizetype room = std::min(firstRoom, kWordLimit);
    for (qsizetype i = 0; i < text.size(); ++i) {
        QByteArray piece = qEncoded(static_cast<unsigned char>(text[i]));
        while (charset == Charset::Utf8 && i + 1 < text.size() &&
               platform::utf8::isContinuation(static_cast<unsigned char>(text[i + 1])))
            piece += qEncoded(static_cast<unsigned char>(text[++i]));
        if (word.size() + piece.size() + close.size() > room && word.size() > open.size()) {
            out += word + close + QByteArrayLiteral("\r\n ");
            word = open;
            room = kWordLimit; // a continuation line: its blank and a word of 75
        }
        word += piece;
    }
    return out + word + close;
}

// The length of the last line of folded text.
qsizetype lastLineLength(QByteArrayView folded)
{
    const qsizetype lf = folded.lastIndexOf('\n');
    return lf < 0 ? folded.size() : folded.size() - lf - 1;
}

// What may stand after the "@" of a Message-ID (RFC 5322 dot-atom-text), within the length of a
// domain name.
bool isDotAtom(QByteArrayView text)
{
    if (text.isEmpty() || text.size() > 253 || text.startsWith('.') || text.endsWith('.') ||
        text.contains(".."))
        return false;
    for (char c : text) {
        const bool atext = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') ||
                           QByteArrayView("!#$%&'*+-/=?^_`{|}~.").contains(c);
        if (!atext)
            return false;
    }
    return true;
}

// Or an address literal such as "[192.0.2.1]" (RFC 5322 no-fold-literal).
bool isDomainLiteral(QByteArrayView text)
{
    if (text.size() < 3 || text.size() > 253 || !text.startsWith('[') || !text.endsWith(']'))
        return false;
    for (char c : text.sliced(1, text.size() - 2)) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 33 || u > 126 || c == '[' || c == ']' || c == '\\')
            return false;
    }
    return true;
}

// A local part as an address may have it (RFC 5322 dot-atom-text or quoted-string).
bool isLocalPart(QByteArrayView text)
{
    if (text.startsWith('"')) {
        if (text.size() < 2 || !text.endsWith('"'))
            return false;
        for (qsizetype i = 1; i < text.size() - 1; ++i) {
            const auto u = static_cast<unsigned char>(text[i]);
            if (u == '\\') {
                if (++i == text.size() - 1)
                    return false; // the closing quote escaped
                continue;
            }
            if (u == '"' || u < 32 || u > 126)
                return false;
        }
        return true;
    }
    return isDotAtom(text);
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

// The name as it stands when no encoding is needed: as given, or as a quoted string.
QByteArray plainName(QByteArrayView name)
{
    for (char c : name)
        if (isSpecial(c))
            return quotedString(name);
    return name.toByteArray();
}

// "From: name <address>" without its CR LF, when the name needs no encoding and the line keeps
// the limit.
std::optional<QByteArray> plainAddressLine(const char* field, QByteArrayView name,
                                           QByteArrayView address)
{
    if (has8Bit(name))
        return std::nullopt;
    QByteArray line = QByteArray(field) + plainName(name) + " <" + address.toByteArray() + ">";
    if (line.size() > kLineLimit)
        return std::nullopt;
    return line;
}

// The line with its CR LF: plain when it can be, else the name as encoded words, with the
// address behind the last of them or on a continuation line of its own.
QByteArray addressLine(const char* field, QByteArrayView name, QByteArrayView address,
                       Charset charset)
{
    if (std::optional<QByteArray> plain = plainAddressLine(field, name, address))
        return *plain + kCrLf;
    const QByteArray head(field);
    if (name.isEmpty()) // nothing to encode: the address alone is that long
        return head + " <" + address.toByteArray() + ">" + kCrLf;
    QByteArray line = head + encodedWords(name, kQpLine - head.size(), charset);
    const QByteArray tail = " <" + address.toByteArray() + ">";
    if (lastLineLength(line) + tail.size() > kQpLine)
        line += kCrLf;
    return line + tail + kCrLf;
}

std::optional<QByteArray> plainSubjectLine(QByteArrayView subject)
{
    QByteArray line = "Subject: " + subject.toByteArray();
    if (has8Bit(subject) || line.size() > kLineLimit)
        return std::nullopt;
    return line;
}

QByteArray subjectLine(QByteArrayView subject, Charset charset)
{
    if (std::optional<QByteArray> plain = plainSubjectLine(subject))
        return *plain + kCrLf;
    const QByteArray head("Subject: ");
    return head + encodedWords(subject, kQpLine - head.size(), charset) + kCrLf;
}

bool needsMime(const MessageFields& f, QByteArrayView crlfBody)
{
    for (QByteArrayView value :
         {QByteArrayView(f.fromAddress), QByteArrayView(f.toAddress), QByteArrayView(f.fromName),
          QByteArrayView(f.toName), QByteArrayView(f.subject), QByteArrayView(f.body)})
        if (has8Bit(value))
            return true;
    if (!plainAddressLine("From: ", f.fromName, f.fromAddress) ||
        !plainAddressLine("To: ", f.toName, f.toAddress) || !plainSubjectLine(f.subject))
        return true;
    return hasLongLine(crlfBody);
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
    out.reserve(text.size() + 16);
    const char* p = text.data();
    const qsizetype n = text.size();
    qsizetype run = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = p[i];
        if (c != '\r' && c != '\n')
            continue;
        out.append(p + run, i - run);
        out.append("\r\n", 2);
        if (c == '\r' && i + 1 < n && p[i + 1] == '\n')
            ++i;
        run = i + 1;
    }
    out.append(p + run, n - run);
    return out;
}

QByteArray dotStuffed(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size() + 64);
    if (text.startsWith('.'))
        out.append('.');
    qsizetype run = 0;
    for (qsizetype at = text.indexOf("\r\n."); at >= 0; at = text.indexOf("\r\n.", at + 2)) {
        out.append(text.data() + run, at + 2 - run);
        out.append('.');
        run = at + 2;
    }
    out.append(text.data() + run, text.size() - run);
    return out;
}

QByteArray quotedPrintable(QByteArrayView crlfText)
{
    static const char digits[] = "0123456789ABCDEF";
    // At most three characters for a byte, and a soft break for every 25 bytes.
    QByteArray out(crlfText.size() * 3 + (crlfText.size() / 25 + 1) * 3, Qt::Uninitialized);
    char* o = out.data();
    const char* p = crlfText.data();
    const qsizetype n = crlfText.size();
    qsizetype column = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        if (c == '\r' && i + 1 < n && p[i + 1] == '\n') {
            *o++ = '\r';
            *o++ = '\n';
            ++i;
            column = 0;
            continue;
        }
        const bool atLineEnd = i + 1 == n || (p[i + 1] == '\r' && i + 2 < n && p[i + 2] == '\n');
        const bool literal =
            (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !atLineEnd);
        const qsizetype width = literal ? 1 : 3;
        // A soft break "=" must fit on the line too, unless this is the line's last piece.
        const qsizetype room = atLineEnd ? kQpLine : kQpLine - 1;
        if (column + width > room) {
            *o++ = '=';
            *o++ = '\r';
            *o++ = '\n';
            column = 0;
        }
        if (literal) {
            *o++ = char(c);
        } else {
            *o++ = '=';
            *o++ = digits[c >> 4];
            *o++ = digits[c & 15];
        }
        column += width;
    }
    out.truncate(o - out.data());
    return out;
}

QByteArray charsetName(Charset charset)
{
    return charset == Charset::Utf8 ? QByteArrayLiteral("utf-8")
                                    : QByteArrayLiteral("windows-1252");
}

QByteArray displayName(QByteArrayView name, Charset charset)
{
    if (has8Bit(name))
        return encodedWords(name, kWordLimit, charset);
    return plainName(name);
}

bool needsMime(const MessageFields& f)
{
    return needsMime(f, crlfLines(f.body));
}

QByteArray randomUniquePart()
{
    quint64 bits[2];
    QRandomGenerator::system()->fillRange(bits);
    return (QByteArray::number(bits[0], 16).rightJustified(16, '0') +
            QByteArray::number(bits[1], 16).rightJustified(16, '0'));
}

QByteArray messageIdDomain(QByteArrayView address)
{
    // The whole address must be one: a local part, "@" and a domain. A quoted local part may
    // hold an "@" of its own; a domain never does.
    qsizetype at = -1;
    if (address.startsWith('"')) {
        for (qsizetype i = 1; i < address.size() && at < 0; ++i) {
            if (address[i] == '\\')
                ++i;
            else if (address[i] == '"')
                at = i + 1 < address.size() && address[i + 1] == '@' ? i + 1 : address.size();
        }
    } else {
        at = address.indexOf('@');
    }
    if (at < 0 || at >= address.size())
        return QByteArrayLiteral("marjolet.invalid");
    const QByteArrayView domain = address.sliced(at + 1);
    if (isLocalPart(address.first(at)) && (isDotAtom(domain) || isDomainLiteral(domain)))
        return domain.toByteArray();
    return QByteArrayLiteral("marjolet.invalid");
}

Message composeMessage(const MessageFields& f, std::time_t when, QByteArrayView uniquePart)
{
    Message m;
    m.headerLines << dateLine(when);
    const QByteArray origin =
        QByteArrayLiteral("X-Origin: Message created by Nimbra mail system\r\n");
    m.headerLines << addressLine("From: ", f.fromName, f.fromAddress, f.charset)
                  << addressLine("To: ", f.toName, f.toAddress, f.charset)
                  << subjectLine(f.subject, f.charset)
                  << "Message-ID: <" + uniquePart.toByteArray() + "@" +
                         messageIdDomain(f.fromAddress) + ">" + kCrLf;
    const QByteArray body = crlfLines(f.body);
    if (!needsMime(f, body)) {
        m.headerLines << origin + kCrLf;
        m.body = body;
        return m;
    }
    m.headerLines << origin << QByteArrayLiteral("MIME-Version: 1.0\r\n")
                  << "Content-Type: text/plain; charset=" + charsetName(f.charset) + kCrLf
                  << QByteArrayLiteral("Content-Transfer-Encoding: quoted-printable\r\n\r\n");
    m.body = quotedPrintable(body);
    return m;
}

} // namespace mail
