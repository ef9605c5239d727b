#pragma once
// The program directory: the folder of the running executable, without a trailing separator.
// The help file, mjl.ini, mail.ini and the category folders live there.

#include <QString>

namespace platform {

QString programDir();

// Makes the program directory the process's current directory; IoError when that fails.
void enterProgramDir();

// The help file of every window: the program directory followed by "/mjl.hlp".
QString helpFile();

// Tests point the program directory at a temporary folder.
void setProgramDirForTesting(const QString& dir);

} // namespace platform
