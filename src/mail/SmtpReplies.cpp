/*
 * Turns the server's raw replies into what the sender acts on: the extensions offered, the outcome
 * of a login step and text for a person to read. The functions share no state and each takes one
 * whole reply. The two readers get their lines from lineTexts, which strips the codes, while
 * replyText goes over the bytes itself and keeps them.
 */
#include "mail/SmtpReplies.h"

#include "platform/FieldText.h"
#include "platform/utf8.h"

#include <QByteArrayList>
#include <QString>

namespace mail {
namespace {

// The reply's lines without their line breaks and without the code and its separator.
QByteArrayList lineTexts(QByteArrayView reply)
{
    QByteArrayList lines;
    qsizetype start = 0;
    while (start < reply.size()) {
        qsizetype end = reply.indexOf('\n', start);
        if (end < 0)
            end = reply.size();
        QByteArrayView line = reply.sliced(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        // "250-AUTH PLAIN" gives "AUTH PLAIN". A line of four characters or fewer gives an empty
        // entry rather than none, so indexes still match the reply's lines.
        lines << (line.size() > 4 ? line.sliced(4).toByteArray() : QByteArray());
        start = end + 1;
    }
    return lines;
}

// QByteArray::fromBase64 by default skips characters it does not know, so the text is checked
// first. "QQ==" passes, "Q=Q=" fails because a letter follows padding, and empty text passes.
bool isBase64(QByteArrayView text)
{
    qsizetype padding = 0;
    for (const char c : text) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                            (c >= '0' && c <= '9') || c == '+' || c == '/';
        if (c == '=')
            ++padding;
        else if (!letter || padding > 0)
            return false;
    }
    return text.size() % 4 == 0 && padding <= 2;
}

} // namespace

EhloOffers readEhloOffers(QByteArrayView reply)
{
    EhloOffers offers;
    const QByteArrayList lines = lineTexts(reply);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].toUpper();
        QByteArrayList words = line.split(' ');
        // Runs of spaces leave empty words, which would otherwise hide the keyword at words[0].
        words.removeAll(QByteArray());
        if (words.isEmpty())
            continue;
        if (words[0] == "STARTTLS") {
            offers.startTls = true;
            continue;
        }
        // "AUTH PLAIN LOGIN" and "AUTH=PLAIN LOGIN" both give PLAIN and LOGIN; any other keyword
        // leaves the list empty.
        QByteArrayList mechanisms;
        if (words[0] == "AUTH")
            mechanisms = words.mid(1);
        else if (words[0].startsWith("AUTH="))
            mechanisms = QByteArrayList{words[0].mid(5)} + words.mid(1);
        for (const QByteArray& mechanism : mechanisms) {
            // The flags are only ever turned on, so several AUTH lines add up.
            offers.authPlain = offers.authPlain || mechanism == "PLAIN";
            offers.authLogin = offers.authLogin || mechanism == "LOGIN";
        }
    }
    return offers;
}

AuthReply readAuthReply(QByteArrayView reply)
{
    // The kind starts as Refused, so each early return below that sets nothing refuses.
    AuthReply result;
    if (reply.startsWith("235")) {
        result.kind = AuthReply::Accepted;
        return result;
    }
    if (!reply.startsWith("334"))
        return result;
    const QByteArrayList lines = lineTexts(reply);
    if (lines.size() != 1)
        return result; // a challenge is one line
    const QByteArray text = lines[0].trimmed();
    if (!isBase64(text))
        return result;
    result.kind = AuthReply::Challenge;
    result.challenge = QByteArray::fromBase64(text);
    return result;
}

QString replyText(QByteArrayView reply)
{
    QString text;
    text.reserve(reply.size());
    qsizetype start = 0;
    while (start < reply.size()) {
        qsizetype end = reply.indexOf('\n', start);
        if (end < 0)
            end = reply.size();
        QByteArray line = reply.sliced(start, end - start).toByteArray();
        line.replace('\r', QByteArray());
        if (start > 0)
            text += QLatin1Char('\n');
        // Decided line by line, so one badly encoded line does not change how the others are
        // shown.
        if (const std::optional<QString> decoded = platform::utf8::decode(line)) {
            // Goes by whole code points, so a character stored as two UTF-16 units is judged and
            // added as one.
            for (const char32_t c : decoded->toUcs4()) {
                if (QChar::category(c) == QChar::Other_Control || platform::disguisesText(c))
                    text += QLatin1Char('?');
                else
                    text += QStringView(QChar::fromUcs4(c));
            }
        } else {
            // Where char is signed, bytes above 127 are negative and fail the first comparison.
            for (const char c : line)
                text += (c >= 32 && c < 127) ? QLatin1Char(c) : QLatin1Char('?');
        }
        start = end + 1;
    }
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

} // namespace mail
