#pragma once
// The program directory, where mjl.ini, mail.ini and the category folders live, without a
// trailing separator. A program that can keep its files beside itself (its folder holds the help
// file and may be written: the staged build, a portable copy) uses the executable's own folder.
// An installed program (under /usr or /usr/local, where a user may not write) uses the user's own
// folder, $XDG_DATA_HOME/marjolet (by default ~/.local/share/marjolet), made on first use, and
// reads its help file from the installed share folder beside its bin folder.

#include <QString>

namespace platform {

QString programDir();

// Makes the program directory the process's current directory; IoError when that fails.
void enterProgramDir();

// The help file of every window: "mjl.hlp" in the program directory, or in the installed share
// folder of an installed program.
QString helpFile();

// True when the program keeps its files beside its executable.
bool isPortable();

// Where an installed program keeps a user's files: $XDG_DATA_HOME/marjolet when that is an
// absolute path, else ~/.local/share/marjolet.
QString userProgramDir();

// Tests point the program directory at a temporary folder.
void setProgramDirForTesting(const QString& dir);

} // namespace platform
