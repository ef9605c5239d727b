#pragma once
// The mail settings file "mail.ini" in the program directory: five lines, each ended by CR LF,
// in Windows-1252: server, your e-mail address, recipient's address, your name, recipient's
// name. Read like the view settings file: a line ends at LF or CR LF, a byte 26 ends the file.
// Callers make the program directory current first.

#include <QStringList>
#include <optional>

namespace mail {

// The five values (missing lines read as empty), without the characters a one-line field may
// not hold; nothing when the file cannot be opened. IoError when a read fails after opening.
std::optional<QStringList> readMailIni();

// Replaces the file atomically with the five values. False when it cannot be created (the old
// file is then untouched); IoError when a write or the commit fails.
bool writeMailIni(const QStringList& values);

} // namespace mail
