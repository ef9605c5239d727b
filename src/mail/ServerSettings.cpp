/*
 * Turns the mail server settings into a text of four lines and back, and reads and writes the file
 * that holds it. The order is port, security, authentication, user name. Writer and parser share
 * securityName and authenticationName, so changing one of those strings makes files already
 * written fall back to the default. Parsing does not fail: a line it cannot use leaves a default
 * in place.
 */
#include "mail/ServerSettings.h"

#include "platform/AtomicFile.h"
#include "platform/ProgramDir.h"
#include "platform/SmallFile.h"
#include "platform/TextFileFormat.h"

#include <QByteArrayList>
#include <QStringList>

namespace mail {
namespace {

// A port: decimal digits from 1 to 65535, blanks around them allowed.
std::optional<quint16> portOf(QStringView line)
{
    const QStringView digits = line.trimmed();
    if (digits.isEmpty())
        return std::nullopt;
    uint value = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // The cap keeps a long row of digits from overflowing: 99999 becomes 65536, and further
        // digits leave it there, so the range test below turns it away.
        value = std::min(value * 10 + (c.unicode() - u'0'), 65536u); // past the last port
    }
    if (value < 1 || value > 65535)
        return std::nullopt;
    return quint16(value);
}

} // namespace

quint16 usualPort(Security security)
{
    switch (security) {
    case Security::StartTls:
        return 587;
    case Security::Tls:
        return 465;
    case Security::None:
        break;
    }
    return 25;
}

QString securityName(Security security)
{
    switch (security) {
    case Security::StartTls:
        return QStringLiteral("STARTTLS");
    case Security::Tls:
        return QStringLiteral("SSL/TLS");
    case Security::None:
        break;
    }
    return QStringLiteral("None");
}

QString authenticationName(Authentication authentication)
{
    return authentication == Authentication::Password ? QStringLiteral("Password")
                                                      : QStringLiteral("None");
}

QByteArray serverSettingsBytes(const ServerSettings& settings)
{
    QString userName = settings.userName;
    // A line break inside the name would add a line to the file.
    userName.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    const QString lines[] = {QString::number(settings.port), securityName(settings.security),
                             authenticationName(settings.authentication), userName};
    // One format is chosen from all four lines together, so the mark at the front holds for each
    // of them.
    const platform::TextFileFormat format =
        platform::TextFileFormat::forFile({lines[0], lines[1], lines[2], lines[3]});
    QByteArray bytes = format.mark().toByteArray();
    for (const QString& line : lines)
        bytes += format.encode(line) + "\r\n";
    return bytes;
}

ServerSettings parseServerSettings(const QByteArray& bytes)
{
    QByteArrayView text = bytes;
    // Whatever follows a 0x1A byte, the DOS end-of-file mark, is ignored.
    const qsizetype eof = text.indexOf('\x1a');
    if (eof >= 0)
        text.truncate(eof);
    const platform::TextFileFormat format = platform::TextFileFormat::detect(text);
    QStringList lines;
    for (QByteArrayView line : format.body(text).toByteArray().split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        // A line that is not well-formed reads as empty: that setting keeps its default.
        lines << format.decode(line).value_or(QString());
    }
    // Makes lines[0] to lines[3] exist even for a short or empty text; lines past the fourth are
    // ignored.
    while (lines.size() < 4)
        lines << QString();

    ServerSettings settings;
    // The name must match exactly; an unknown one leaves the default.
    for (const Security s : {Security::None, Security::StartTls, Security::Tls})
        if (lines[1] == securityName(s))
            settings.security = s;
    if (lines[2] == authenticationName(Authentication::Password))
        settings.authentication = Authentication::Password;
    // Read after the security, on which the fallback depends: a blank port with SSL/TLS gives 465.
    const std::optional<quint16> port = portOf(lines[0]);
    settings.port = port ? *port : usualPort(settings.security);
    QString userName = lines[3];
    // Control characters go wherever they stand, tabs included.
    userName.removeIf([](QChar c) { return c.unicode() < 32 || c.unicode() == 127; });
    settings.userName = userName;
    return settings;
}

QString serverSettingsPath()
{
    return platform::programDir() + QStringLiteral("/mailserver.ini");
}

std::optional<ServerSettings> readServerSettings(const QString& path)
{
    // No bytes at all gives nullopt, which a caller can tell from settings that merely hold
    // defaults.
    const std::optional<QByteArray> bytes = platform::readSmallFile(path, 64 * 1024);
    if (!bytes)
        return std::nullopt;
    return parseServerSettings(*bytes);
}

bool writeServerSettings(const QString& path, const ServerSettings& settings)
{
    platform::AtomicFile file(path);
    if (!file.open())
        return false;
    file.write(serverSettingsBytes(settings));
    file.commit();
    return true;
}

} // namespace mail
