#pragma once
// The mail settings file "mail.ini" in the program directory: five lines, each ended by CR LF,
// in Windows-1252: server, your e-mail address, recipient's address, your name, recipient's
// name. Read like the view settings file: a line ends at LF or CR LF, a byte 26 ends the file.

#include <QString>
#include <optional>

namespace mail {

// What the dialog remembers of the last successful send, in the file's order.
struct MailSettings
{
    QString server;
    QString fromAddress;
    QString toAddress;
    QString fromName;
    QString toName;
    bool operator==(const MailSettings&) const = default;
};

// Where the file lives: in the program directory.
QString mailIniPath();

// The five values (missing lines read as empty), without the characters a one-line mail field
// may not hold (control characters among them); nothing when the file cannot be opened or is not a
// regular file. Only the first 64 KiB are read. IoError when a read fails after opening.
std::optional<MailSettings> readMailIni(const QString& path);

// Replaces the file atomically with the five values. False when it cannot be created (the old
// file is then untouched); IoError when a write or the commit fails.
bool writeMailIni(const QString& path, const MailSettings& settings);

} // namespace mail
