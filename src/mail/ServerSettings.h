#pragma once
// How the sender reaches the outgoing mail server: port, connection security, login and user
// name. Kept in "mailserver.ini" beside mail.ini, four lines each ended by CR LF, written as
// mail.ini is (Windows-1252, or UTF-8 behind the byte-order mark when the user name needs it):
// the port, "None", "STARTTLS" or "SSL/TLS", "None" or "Password", and the user name. A file
// that is missing means the defaults, which give exactly the plain dialogue of port 25. The
// password is never kept here (see Keyring.h).

#include <QByteArray>
#include <QString>
#include <optional>

namespace mail {

enum class Security { None, StartTls, Tls };
enum class Authentication { None, Password };

struct ServerSettings
{
    quint16 port = 25;
    Security security = Security::None;
    Authentication authentication = Authentication::None;
    QString userName;

    bool operator==(const ServerSettings&) const = default;
};

// The port a security usually goes with: 25, 587 (submission with STARTTLS), 465 (TLS at once).
quint16 usualPort(Security security);

QString securityName(Security security);
QString authenticationName(Authentication authentication);

// The file's bytes, and back; a value that cannot be read leaves that setting at its default.
QByteArray serverSettingsBytes(const ServerSettings& settings);
ServerSettings parseServerSettings(const QByteArray& bytes);

// Where the file lives: in the program directory, beside mail.ini.
QString serverSettingsPath();

// Nothing when the file cannot be opened or is not a regular file; IoError when a read fails
// after opening.
std::optional<ServerSettings> readServerSettings(const QString& path);

// Replaces the file atomically. False when it cannot be created (the old file is then
// untouched); IoError when a write or the commit fails.
bool writeServerSettings(const QString& path, const ServerSettings& settings);

} // namespace mail
