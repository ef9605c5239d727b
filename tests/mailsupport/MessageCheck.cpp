/*
 * Holds a finished mail message against the values it was made from and returns the first
 * difference as text, or an empty string when there is none. check() works out from the given
 * values whether the message needs MIME, splits the data at the first empty line, has
 * parseHeader() unfold the header into fields, and compares these by position before it compares
 * the body. Names and subject go through decodePhrase(), an encoded body through
 * decodeQuotedPrintable(). dataOfConversation() comes before all this when the input is a raw
 * client conversation, since check() expects the doubled periods to be gone already.
 */
#include "MessageCheck.h"

#include <QByteArrayList>
#include <QStringDecoder>

namespace mailcheck {
namespace {

// All three limits leave out the line's CR LF. kWordLimit covers a whole encoded word with its
// delimiters, so windows-1252 leaves 75 - 17 - 2 = 56 characters for the text and utf-8 leaves 63.
constexpr qsizetype kLineLimit = 998;
constexpr qsizetype kQpLine = 76;
constexpr qsizetype kWordLimit = 75;

const QByteArray kOrigin = QByteArrayLiteral("X-Origin: Message created by Nimbra mail system");
QByteArrayList mimeLines(mail::Charset charset)
{
    return {"MIME-Version: 1.0",
            charset == mail::Charset::Utf8 ? "Content-Type: text/plain; charset=utf-8"
                                           : "Content-Type: text/plain; charset=windows-1252",
            "Content-Transfer-Encoding: quoted-printable"};
}

QByteArray charsetLabel(mail::Charset charset)
{
    return charset == mail::Charset::Utf8 ? "utf-8" : "windows-1252";
}

bool wellFormedUtf8(QByteArrayView bytes)
{
    // Stateless makes a character cut off at the end an error; without it the decoder would hold
    // the bytes back and wait for more.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom |
                                                     QStringDecoder::Flag::Stateless);
    // decode() returns a lazy object, and the conversion to QString is what runs it. The text is
    // not used, but without this line hasError() would have nothing to report.
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

bool sevenBit(QByteArrayView text)
{
    // The cast matters where char is signed: the byte 0xE9 would otherwise compare as -23 and
    // pass.
    for (char c : text)
        if (static_cast<unsigned char>(c) > 127)
            return false;
    return true;
}

// The period counts as special too, so "J. Cook" must be quoted or encoded when it is a display
// name.
bool hasSpecial(QByteArrayView text)
{
    for (char c : text)
        if (QByteArrayView("()<>[]:;@\\,.\"").contains(c))
            return true;
    return false;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1; // lower case is allowed by readers, but an encoder writes upper case
}

qsizetype longestLine(QByteArrayView crlfText)
{
    // A piece with no CR, such as an unfinished last line, counts in full; a final CR LF leaves an
    // empty piece of length 0.
    qsizetype longest = 0;
    for (const QByteArray& line : crlfText.toByteArray().split('\n'))
        longest = std::max(longest, line.size() - (line.endsWith('\r') ? 1 : 0));
    return longest;
}

// One encoded word "=?windows-1252?Q?...?=" (or utf-8) decoded; a word of UTF-8 holds whole
// characters only.
std::optional<QByteArray> decodeWord(QByteArrayView word, mail::Charset charset)
{
    const QByteArray open = "=?" + charsetLabel(charset) + "?Q?";
    // The last test stops the opening and the closing from sharing a "?": "=?utf-8?Q?=" passes
    // both the prefix and the suffix test, but has 11 bytes where at least 12 are needed. Without
    // it the length given to sliced() would be -1.
    if (word.size() > kWordLimit || !word.startsWith(open) || !word.endsWith("?=") ||
        word.size() < open.size() + 2)
        return std::nullopt;
    const QByteArrayView text = word.sliced(open.size(), word.size() - open.size() - 2);
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '_') {
            out.append(' ');
        } else if (c == '=') {
            if (i + 2 >= text.size())
                return std::nullopt;
            const int hi = hexDigit(text[i + 1]), lo = hexDigit(text[i + 2]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            // "=E9" gives 14 * 16 + 9 = 233, the byte 0xE9. The loop's own ++i then steps past the
            // last of the three characters.
            out.append(char(hi * 16 + lo));
            i += 2;
        } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                   QByteArrayView("!*+-/").contains(c)) {
            out.append(c); // the characters RFC 2047 lets stand in a phrase
        } else {
            return std::nullopt;
        }
    }
    // Tested word by word, so a character split over two words is refused even if the joined bytes
    // would be valid: "=C3" ending one word and "=A9" opening the next.
    if (charset == mail::Charset::Utf8 && !wellFormedUtf8(out))
        return std::nullopt;
    return out;
}

struct Field
{
    QByteArray name;
    QByteArray value; // unfolded
};

// The header's lines, unfolded, or an error.
std::optional<QList<Field>> parseHeader(QByteArrayView header, QString& why)
{
    QList<Field> fields;
    QByteArrayList lines = header.toByteArray().split('\n');
    // The caller's header ends with CR LF, so the split leaves an empty piece at the end, which
    // would otherwise fail the CR test below.
    lines.removeLast(); // after the last line's LF
    for (const QByteArray& line : lines) {
        if (!line.endsWith('\r')) {
            why = QStringLiteral("a header line without CR LF");
            return std::nullopt;
        }
        const QByteArray text = line.chopped(1);
        if (text.contains('\r') || !sevenBit(text) || text.size() > kLineLimit) {
            why = QStringLiteral("a header line that is not 7-bit text of at most 998 bytes: ") +
                  QString::fromLatin1(text.left(80));
            return std::nullopt;
        }
        // Measured on the line as sent, before unfolding; a long value may therefore run over
        // several lines that each keep the limit.
        if (text.contains("=?") && text.size() > kQpLine) {
            why = QStringLiteral("a line of encoded words over 76 characters: ") +
                  QString::fromLatin1(text);
            return std::nullopt;
        }
        if (text.startsWith(' ')) {
            // A continuation with no field before it leaves `why` empty, and check() then puts in
            // its general message.
            if (fields.isEmpty())
                return std::nullopt;
            fields.last().value += text; // unfolding takes away the CR LF only
            continue;
        }
        // The first ": " divides the line, so a later one stays in the value. An empty value still
        // needs the blank after its colon.
        const qsizetype colon = text.indexOf(": ");
        if (colon <= 0) {
            why = QStringLiteral("a header line with no name: ") + QString::fromLatin1(text);
            return std::nullopt;
        }
        fields.append({text.left(colon), text.mid(colon + 2)});
    }
    return fields;
}

// The value as it must stand for `given`: decoding to it; exactly it when it needs nothing.
QString checkPhrase(const char* what, const QByteArray& value, const QByteArray& given, bool isName,
                    qsizetype lineLength, mail::Charset charset)
{
    // Nothing comes back only for a broken quoted string. A malformed encoded word is returned as
    // it stands and so normally fails the comparison below.
    const std::optional<QByteArray> decoded = decodePhrase(value, charset);
    if (!decoded)
        return QStringLiteral("%1 does not decode: %2").arg(what, QString::fromLatin1(value));
    if (*decoded != given)
        return QStringLiteral("%1 decodes to %2, not %3")
            .arg(what, QString::fromLatin1(decoded->toHex()), QString::fromLatin1(given.toHex()));
    // `lineLength` is the length the line would have without encoding. Text that itself begins
    // with "=?" is exempt, because a reader could take it for an encoded word.
    const bool plain = sevenBit(given) && (!isName || !hasSpecial(given)) &&
                       lineLength <= kLineLimit && !given.startsWith("=?");
    if (plain && value != given)
        return QStringLiteral("%1 is changed although it needs nothing: %2")
            .arg(what, QString::fromLatin1(value));
    // A comma or the like in a bare name would make it two mailboxes or a broken one.
    if (isName && hasSpecial(given) && !value.startsWith('"') && !value.startsWith("=?"))
        return QStringLiteral("%1 holds a special character but is not quoted: %2")
            .arg(what, QString::fromLatin1(value));
    return {};
}

// The length of a name that needs no encoding as it stands in the line: quoted when it holds a
// special character.
qsizetype plainNameLength(const QByteArray& name)
{
    if (!hasSpecial(name))
        return name.size();
    // Two bytes for the quotes and one backslash for each quote or backslash inside: A"B has 3
    // bytes and takes 3 + 2 + 1 = 6.
    return name.size() + 2 + name.count('"') + name.count('\\');
}

// "<" 32 hexadecimal digits "@" the sender's domain ">", or "marjolet.invalid" after the "@"
// when the sender's address has no plain domain.
QString checkMessageId(const Field& f, const QByteArray& fromAddress)
{
    if (f.name != "Message-ID")
        return QStringLiteral("no Message-ID line in its place");
    const QByteArray& v = f.value;
    // The digits fill positions 1 to 32 and the "@" is at 33, so 36 bytes is the least that leaves
    // one byte for the domain. The size is tested first to keep v[33] within the value.
    if (v.size() < 36 || !v.startsWith('<') || !v.endsWith('>') || v[33] != '@')
        return QStringLiteral("the Message-ID is malformed: ") + QString::fromLatin1(v);
    for (char c : v.mid(1, 32))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return QStringLiteral("the Message-ID's unique part is not hexadecimal");
    const QByteArray right = v.mid(34).chopped(1);
    // The last "@" divides the address, so one inside the local part does no harm. An address with
    // none gives an empty domain, which is not plain.
    const qsizetype at = fromAddress.lastIndexOf('@');
    const QByteArray domain = at < 0 ? QByteArray() : fromAddress.mid(at + 1);
    bool plainDomain = !domain.isEmpty() && !domain.startsWith('.') && !domain.endsWith('.') &&
                       !domain.contains("..");
    for (char c : domain)
        plainDomain = plainDomain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                      (c >= '0' && c <= '9') || c == '-' || c == '.');
    if (plainDomain ? right != domain : right != "marjolet.invalid")
        return QStringLiteral("the Message-ID's domain is %1").arg(QString::fromLatin1(right));
    return {};
}

QString checkAddressField(const Field& f, const char* name, const QByteArray& display,
                          const QByteArray& address, mail::Charset charset)
{
    if (f.name != name)
        return QStringLiteral("%1 expected, %2 found").arg(name, QString::fromLatin1(f.name));
    // The blank before "<" is required even when the display name is empty.
    const QByteArray tail = " <" + address + ">";
    if (!f.value.endsWith(tail))
        return QStringLiteral("%1 does not end with the address: %2")
            .arg(name, QString::fromLatin1(f.value));
    const QByteArray phrase = f.value.chopped(tail.size());
    return checkPhrase(name, phrase, display, true,
                       QByteArray(name).size() + 2 + plainNameLength(display) + tail.size(),
                       charset);
}

} // namespace

QByteArray crlf(QByteArrayView text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            out += "\r\n";
            // Only an LF directly after a CR is swallowed, so "a\r\r\nb" holds two line breaks and
            // becomes "a\r\n\r\nb".
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::optional<QByteArray> decodeQuotedPrintable(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size());
    const QByteArrayList lines = text.toByteArray().split('\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        // The last piece has no line break after it, so an "=" at its end is not a soft break and
        // fails below as an unfinished escape.
        const bool last = n + 1 == lines.size();
        QByteArray line = lines[n];
        if (!last) {
            if (!line.endsWith('\r'))
                return std::nullopt; // a lone LF
            line.chop(1);
        }
        if (line.size() > kQpLine || line.contains('\r'))
            return std::nullopt;
        // A literal "=" is always written "=3D", so one that ends a line is a soft break.
        const bool soft = !last && line.endsWith('=');
        const qsizetype end = soft ? line.size() - 1 : line.size();
        // Blanks at a line's end can be lost on the way, so an encoder must write them as escapes
        // or put a soft break after them.
        if (!soft && !line.isEmpty() && (line.back() == ' ' || line.back() == '\t'))
            return std::nullopt;
        for (qsizetype i = 0; i < end; ++i) {
            const char c = line[i];
            if (c == '=') {
                // `end` leaves out the soft break's own "=", so an escape cannot run across it:
                // "ab=E=" is refused.
                if (i + 2 >= end)
                    return std::nullopt;
                const int hi = hexDigit(line[i + 1]), lo = hexDigit(line[i + 2]);
                if (hi < 0 || lo < 0)
                    return std::nullopt;
                out.append(char(hi * 16 + lo));
                i += 2;
            } else if ((c >= 33 && c <= 126) || c == ' ' || c == '\t') {
                out.append(c);
            } else {
                return std::nullopt;
            }
        }
        if (!soft && !last)
            out += "\r\n";
    }
    return out;
}

std::optional<QByteArray> decodePhrase(QByteArrayView value, mail::Charset charset)
{
    if (value.startsWith('"')) {
        QByteArray out;
        for (qsizetype i = 1; i < value.size(); ++i) {
            if (value[i] == '\\' && i + 1 < value.size()) {
                out.append(value[++i]);
            } else if (value[i] == '"') {
                // The closing quote must be the value's last byte; text after it makes the phrase
                // malformed.
                if (i + 1 != value.size())
                    return std::nullopt;
                return out;
            } else {
                out.append(value[i]);
            }
        }
        return std::nullopt; // not closed
    }
    // Encoded words, with the blanks of folding between them (ignored when reading); text that
    // is not made of encoded words is read as it stands.
    QByteArray out;
    // One piece that is not a valid word makes the whole value literal. Two blanks in a row do so
    // too, as they give an empty piece.
    for (const QByteArray& word : value.toByteArray().split(' ')) {
        const std::optional<QByteArray> decoded = decodeWord(word, charset);
        if (!decoded)
            return value.toByteArray();
        out += *decoded;
    }
    return out;
}

QString check(const QByteArray& data, const mail::MessageFields& given)
{
    const qsizetype split = data.indexOf("\r\n\r\n");
    if (split < 0)
        return QStringLiteral("no empty line ends the header");
    if (!data.endsWith("\r\n"))
        return QStringLiteral("the data does not end with CR LF");
    if (!data.startsWith(kDateLine))
        return QStringLiteral("the Date line is wrong: ") + QString::fromLatin1(data.left(40));

    QString why;
    // split + 2 keeps the CR LF of the last header line, which parseHeader() needs, and leaves out
    // the empty line.
    const std::optional<QList<Field>> header = parseHeader(data.left(split + 2), why);
    if (!header)
        return why.isEmpty() ? QStringLiteral("the header cannot be read") : why;
    const QByteArray body = crlf(given.body);
    const QByteArray plainSubject = "Subject: " + given.subject;
    const qsizetype plainFrom =
        8 + plainNameLength(given.fromName) + given.fromAddress.size() + 1; // "From: " " <"
    const qsizetype plainTo = 6 + plainNameLength(given.toName) + given.toAddress.size() + 1;
    // One reason is enough for the whole message: a single accented letter in a name also brings
    // the MIME lines and a quoted-printable body.
    const bool mime = !sevenBit(given.fromName) || !sevenBit(given.toName) ||
                      !sevenBit(given.subject) || !sevenBit(given.fromAddress) ||
                      !sevenBit(given.toAddress) || !sevenBit(body) ||
                      longestLine(body) > kLineLimit || plainSubject.size() > kLineLimit ||
                      plainFrom > kLineLimit || plainTo > kLineLimit;

    const QList<Field>& h = *header;
    // Date, From, To, Subject, Message-ID and X-Origin make six, and MIME adds three. Checking the
    // count first keeps every index into h below in range.
    const qsizetype wanted = mime ? 9 : 6;
    if (h.size() != wanted)
        return QStringLiteral("%1 header fields, %2 wanted").arg(h.size()).arg(wanted);
    if (QString e =
            checkAddressField(h[1], "From", given.fromName, given.fromAddress, given.charset);
        !e.isEmpty())
        return e;
    if (QString e = checkAddressField(h[2], "To", given.toName, given.toAddress, given.charset);
        !e.isEmpty())
        return e;
    if (h[3].name != "Subject")
        return QStringLiteral("no Subject line in its place");
    if (QString e = checkPhrase("Subject", h[3].value, given.subject, false, plainSubject.size(),
                                given.charset);
        !e.isEmpty())
        return e;
    if (QString e = checkMessageId(h[4], given.fromAddress); !e.isEmpty())
        return e;
    if (h[5].name + ": " + h[5].value != kOrigin)
        return QStringLiteral("no X-Origin line in its place");
    for (int i = 0; mime && i < 3; ++i)
        if (h[6 + i].name + ": " + h[6 + i].value != mimeLines(given.charset)[i])
            return QStringLiteral("MIME line %1 is wrong").arg(i + 1);

    const QByteArray sent = data.mid(split + 4).chopped(2); // less the end of data's CR LF
    if (!mime) {
        if (sent != body)
            return QStringLiteral("the plain body differs from the one given");
        return {};
    }
    const std::optional<QByteArray> decoded = decodeQuotedPrintable(sent);
    if (!decoded)
        return QStringLiteral("the body is not valid quoted-printable");
    if (*decoded != body) {
        // Counts from 0 in the decoded body. When one text is the beginning of the other, this is
        // the length of the shorter.
        qsizetype at = 0;
        while (at < decoded->size() && at < body.size() && decoded->at(at) == body[at])
            ++at;
        return QStringLiteral("the body decodes differently from byte %1 on").arg(at);
    }
    return {};
}

std::optional<QByteArray> dataOfConversation(const QByteArray& received)
{
    const qsizetype begin = received.indexOf("\r\nDATA\r\n");
    if (begin < 0)
        return std::nullopt;
    const qsizetype start = begin + 8;
    // Searched for before the periods are undoubled: a body line of a single period travels as
    // ".." and cannot match here, but would afterwards.
    const qsizetype end = received.indexOf("\r\n.\r\n", start);
    if (end < 0)
        return std::nullopt;
    // The two extra bytes keep the CR LF in front of the final period, which check() requires at
    // the end of the data.
    const QByteArray wire = received.mid(start, end + 2 - start);
    // Transparency: a period that begins a line was doubled by the client.
    QByteArray data;
    data.reserve(wire.size());
    bool lineStart = true;
    for (qsizetype i = 0; i < wire.size(); ++i) {
        if (lineStart && wire[i] == '.') {
            lineStart = false;
            continue; // the doubled period: drop one
        }
        data.append(wire[i]);
        // Only a full CR LF starts a new line; a period after a lone LF is kept.
        lineStart = wire[i] == '\n' && i > 0 && wire[i - 1] == '\r';
    }
    return data;
}

} // namespace mailcheck
