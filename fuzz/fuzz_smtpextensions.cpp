// The readers of EHLO and AUTH replies, against a plain reading of the rules written in another
// way: a reply is lines ended by LF (a CR before it dropped), the text of a line starts after
// its four characters of code and separator. EHLO: every line but the first whose first word,
// in any case, is STARTTLS, or AUTH followed by mechanisms, or AUTH=mechanism followed by more.
// AUTH: 235 accepts, a one-line 334 with nothing or valid base64 after its blanks challenges,
// anything else refuses. The text shown of a reply: its lines (CR dropped) joined by LF, each the
// characters of its UTF-8 when well-formed (a control or a character that disguises a line
// shown as '?'), else its printable ASCII with '?' for every other byte; no LF at the end.

#include "Check.h"

#include "Utf8Reference.h"

#include "mail/SmtpReplies.h"
#include "platform/FieldText.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> lines(const std::string& reply)
{
    std::vector<std::string> out;
    std::string current;
    for (size_t i = 0; i < reply.size(); ++i) {
        if (reply[i] == '\n') {
            out.push_back(current);
            current.clear();
        } else {
            current += reply[i];
        }
    }
    if (!current.empty())
        out.push_back(current);
    for (std::string& line : out) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        line = line.size() > 4 ? line.substr(4) : std::string();
    }
    return out;
}

std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> out;
    std::string word;
    for (const char c : text + ' ') {
        if (c == ' ') {
            if (!word.empty())
                out.push_back(word);
            word.clear();
        } else {
            word += (c >= 'a' && c <= 'z') ? char(c - 32) : c;
        }
    }
    return out;
}

mail::EhloOffers expectedOffers(const std::string& reply)
{
    mail::EhloOffers offers;
    const std::vector<std::string> all = lines(reply);
    for (size_t i = 1; i < all.size(); ++i) {
        std::vector<std::string> w = words(all[i]);
        if (w.empty())
            continue;
        if (w[0] == "STARTTLS")
            offers.startTls = true;
        std::vector<std::string> mechanisms;
        if (w[0] == "AUTH")
            mechanisms.assign(w.begin() + 1, w.end());
        else if (w[0].rfind("AUTH=", 0) == 0) {
            mechanisms.assign(w.begin(), w.end());
            mechanisms[0] = w[0].substr(5);
        }
        for (const std::string& m : mechanisms) {
            offers.authPlain |= m == "PLAIN";
            offers.authLogin |= m == "LOGIN";
        }
    }
    return offers;
}

// The base64 alphabet, with "=" only as one or two closing pads, in groups of four.
std::optional<QByteArray> decodedBase64(const std::string& text)
{
    static const std::string alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (text.size() % 4 != 0)
        return std::nullopt;
    QByteArray out;
    for (size_t at = 0; at < text.size(); at += 4) {
        unsigned value = 0;
        int pads = 0;
        for (size_t k = 0; k < 4; ++k) {
            const char c = text[at + k];
            const size_t index = alphabet.find(c);
            if (c == '=' && at + 4 == text.size() && k >= 2) {
                ++pads;
                value <<= 6;
            } else if (index != std::string::npos && c != '\0' && pads == 0) {
                value = (value << 6) | unsigned(index);
            } else {
                return std::nullopt;
            }
        }
        out += char(value >> 16);
        if (pads < 2)
            out += char((value >> 8) & 0xff);
        if (pads < 1)
            out += char(value & 0xff);
    }
    return out;
}

std::string trimmed(const std::string& s)
{
    auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    };
    size_t a = 0, b = s.size();
    while (a < b && blank(s[a]))
        ++a;
    while (b > a && blank(s[b - 1]))
        --b;
    return s.substr(a, b - a);
}

QString expectedText(const std::string& reply)
{
    QString text;
    size_t start = 0;
    while (start < reply.size()) {
        size_t end = reply.find('\n', start);
        if (end == std::string::npos)
            end = reply.size();
        std::string line;
        for (size_t i = start; i < end; ++i)
            if (reply[i] != '\r')
                line += reply[i];
        if (start > 0)
            text += u'\n';
        const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
        if (const std::optional<std::u32string> points = fuzz::decodeUtf8(bytes, line.size())) {
            for (char32_t c : *points) {
                const bool hidden = c < 32 || (c >= 127 && c < 160) || platform::disguisesText(c);
                text += hidden ? QString(u'?') : QString::fromUcs4(&c, 1);
            }
        } else {
            for (char c : line)
                text += (c >= 32 && c < 127) ? QChar(char16_t(c)) : QChar(u'?');
        }
        start = end + 1;
    }
    while (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string reply(reinterpret_cast<const char*>(data), size);
    const QByteArrayView view(reinterpret_cast<const char*>(data), qsizetype(size));

    const mail::EhloOffers offers = mail::readEhloOffers(view);
    const mail::EhloOffers expected = expectedOffers(reply);
    FUZZ_CHECK(offers.startTls == expected.startTls);
    FUZZ_CHECK(offers.authPlain == expected.authPlain);
    FUZZ_CHECK(offers.authLogin == expected.authLogin);

    const mail::AuthReply auth = mail::readAuthReply(view);
    if (reply.rfind("235", 0) == 0) {
        FUZZ_CHECK(auth.kind == mail::AuthReply::Accepted);
    } else if (reply.rfind("334", 0) == 0 && lines(reply).size() == 1 &&
               decodedBase64(trimmed(lines(reply)[0]))) {
        FUZZ_CHECK(auth.kind == mail::AuthReply::Challenge);
        FUZZ_CHECK(auth.challenge == *decodedBase64(trimmed(lines(reply)[0])));
    } else {
        FUZZ_CHECK(auth.kind == mail::AuthReply::Refused);
    }

    const QString text = mail::replyText(view);
    FUZZ_CHECK(text == expectedText(reply));
    for (const QChar c : text)
        FUZZ_CHECK(c == u'\n' || c.category() != QChar::Other_Control);
    return 0;
}
