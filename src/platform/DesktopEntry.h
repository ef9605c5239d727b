#pragma once
// The application path entry: a freedesktop desktop entry named after the program's file name in
// the system-wide applications folder, whose Exec value names the running executable. Through it
// the desktop finds the program by its name.

#include <QString>

namespace platform {

// Creates the entry when missing (and the applications folder too, mode 0755) and rewrites it
// when its Exec value names another path (letters A to Z compared regardless of case). Without
// rights there, nothing happens and nothing is said. An installed program has its own, fuller
// entry installed beside its bin folder (installedEntry): then nothing is written, so no second,
// poorer entry shadows it.
void registerApplicationPath(const QString& executable);

// The desktop entry an installation of `executable` puts in <prefix>/share/applications.
QString installedEntry(const QString& executable);

QString applicationsDir();
void setApplicationsDirForTesting(const QString& dir);

// The Exec value that starts `path`: quoted and escaped as desktop entries require, so a path
// with blanks, quotes, backslashes or '%' still starts this program.
QString execValue(const QString& path);
// The program path of an Exec value; the inverse of execValue.
QString execProgram(const QString& value);

} // namespace platform
