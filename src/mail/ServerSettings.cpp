#include "mail/ServerSettings.h"

#include "platform/AtomicFile.h"
#include "platform/ProgramDir.h"
#include "platform/SmallFile.h"

#include <QByteArrayList>

namespace mail {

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
    QByteArray userName = settings.userName.toUtf8();
    userName.replace('\r', QByteArray()).replace('\n', QByteArray());
    return QByteArray::number(settings.port) + "\r\n" + securityName(settings.security).toUtf8() +
           "\r\n" + authenticationName(settings.authentication).toUtf8() + "\r\n" + userName +
           "\r\n";
}

ServerSettings parseServerSettings(const QByteArray& bytes)
{
    QByteArray text = bytes;
    const qsizetype eof = text.indexOf('\x1a');
    if (eof >= 0)
        text.truncate(eof);
    QByteArrayList lines = text.split('\n');
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    while (lines.size() < 4)
        lines << QByteArray();

    ServerSettings settings;
    for (const Security s : {Security::None, Security::StartTls, Security::Tls})
        if (lines[1] == securityName(s).toUtf8())
            settings.security = s;
    if (lines[2] == "Password")
        settings.authentication = Authentication::Password;
    bool ok = false;
    const uint port = lines[0].toUInt(&ok);
    settings.port = ok && port >= 1 && port <= 65535 ? quint16(port) : usualPort(settings.security);
    QString userName = QString::fromUtf8(lines[3]);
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
