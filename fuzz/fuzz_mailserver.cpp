// The mail server settings reader (mailserver.ini) against a plain reading of its rules: a byte
// 26 ends the file; behind the byte-order mark it is UTF-8, else Windows-1252; a line ends at LF
// (a CR before it goes with it) and one that is not well-formed UTF-8 reads as empty; the first
// four lines are the port (1 to 65535, else the usual port of the security), the security
// ("None", "STARTTLS", "SSL/TLS", else None), the login ("Password", else None) and the user
// name without control characters below 32 and 127. What is read writes and reads back
// unchanged, in Windows-1252 exactly when that holds the user name; and any user name the input
// makes does too.

#include "Check.h"

#include "mail/ServerSettings.h"
#include "platform/ansi.h"

#include <QByteArrayList>
#include <QStringList>

namespace {

using mail::Authentication;
using mail::Security;
using mail::ServerSettings;

const QByteArray kMark = "\xEF\xBB\xBF";

// The port: decimal digits, white space around them allowed.
std::optional<uint> portOf(const QString& line)
{
    QString digits;
    qsizetype first = 0, last = line.size();
    while (first < last && line[first].isSpace())
        ++first;
    while (last > first && line[last - 1].isSpace())
        --last;
    if (first == last)
        return std::nullopt;
    quint64 value = 0;
    for (QChar c : line.mid(first, last - first)) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = std::min<quint64>(value * 10 + (c.unicode() - u'0'), 1u << 20);
    }
    return uint(value);
}

ServerSettings reference(QByteArray bytes)
{
    if (const qsizetype eof = bytes.indexOf('\x1a'); eof >= 0)
        bytes.truncate(eof);
    const bool utf8 = bytes.startsWith(kMark);
    if (utf8)
        bytes.remove(0, 3);
    QStringList lines;
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!utf8) {
            lines << platform::ansi::decode(line);
            continue;
        }
        // A letter in front, so that a mark at the line's start is kept as a character.
        const QByteArray withLetter = "x" + line;
        const QString text = QString::fromUtf8(withLetter);
        lines << (text.toUtf8() == withLetter ? text.mid(1) : QString());
    }
    while (lines.size() < 4)
        lines << QString();

    ServerSettings s;
    if (lines[1] == u"STARTTLS")
        s.security = Security::StartTls;
    else if (lines[1] == u"SSL/TLS")
        s.security = Security::Tls;
    if (lines[2] == u"Password")
        s.authentication = Authentication::Password;
    const std::optional<uint> port = portOf(lines[0]);
    s.port = port && *port >= 1 && *port <= 65535 ? quint16(*port) : mail::usualPort(s.security);
    for (QChar c : lines[3])
        if (c.unicode() >= 32 && c.unicode() != 127)
            s.userName += c;
    return s;
}

void checkWritten(const ServerSettings& settings)
{
    const QByteArray bytes = mail::serverSettingsBytes(settings);
    FUZZ_CHECK(bytes.startsWith(kMark) == !platform::ansi::encodable(settings.userName));
    const ServerSettings back = mail::parseServerSettings(bytes);
    if (!(back == settings)) {
        fprintf(stderr, "wrote [%s], read [%s]\n", fuzz::shown(settings.userName).constData(),
                fuzz::shown(back.userName).constData());
        FUZZ_CHECK(!"what is written reads back");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const ServerSettings read = mail::parseServerSettings(bytes);
    const ServerSettings expected = reference(bytes);
    if (!(read == expected)) {
        fprintf(stderr, "read %d %d %d [%s], expected %d %d %d [%s]\n", read.port,
                int(read.security), int(read.authentication),
                fuzz::shown(read.userName).constData(), expected.port, int(expected.security),
                int(expected.authentication), fuzz::shown(expected.userName).constData());
        FUZZ_CHECK(!"the settings are the reference's");
    }
    checkWritten(read);

    // The input as a user name, read both ways, without what a user name may not hold.
    for (QString name : {platform::ansi::decode(bytes), QString::fromUtf8(bytes)}) {
        name.removeIf([](QChar c) { return c.unicode() < 32 || c.unicode() == 127; });
        if (name.contains(QChar(0xFFFD)))
            continue;
        ServerSettings settings = read;
        settings.userName = name;
        checkWritten(settings);
    }
    return 0;
}
