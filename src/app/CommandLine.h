#pragma once
// The command line: `marjolet [FILE...]` opens each file as Open does; --help and --version print
// and end, with no display needed.

#include <QString>
#include <QStringList>

namespace app {

struct CommandLine
{
    enum class Action { Run, Help, Version, Refuse };
    Action action = Action::Run;
    // The files to open, in order, each made absolute against the folder the program started in
    // (the program moves to its program directory before it opens them).
    QStringList files;
    // For Refuse: what goes to standard error.
    QString refusal;
};

// `args` without the program's own name; "--" ends the options, so a file may begin with '-'.
// Qt's own options (-platform NAME, -display NAME, -style=NAME, -reverse, ...) are passed over.
CommandLine parseCommandLine(const QStringList& args, const QString& startFolder);

QString usageText();
QString versionText();

} // namespace app
