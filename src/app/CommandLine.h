#pragma once
// The command line: `marjolet [FILE...]` opens each file as Open does, `marjolet --import FILE...`
// reads the files into the import dialog; --help and --version print and end, with no display
// needed.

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
    // The files after --import, made absolute alike: read into the import dialog.
    QStringList imports;
    // For Refuse: what goes to standard error.
    QString refusal;
};

// `args` without the program's own name; "--" ends the options, so a file may begin with '-'.
// Qt's own options (-platform NAME, -display NAME, -style=NAME, -reverse, ...) are passed over.
CommandLine parseCommandLine(const QStringList& args, const QString& startFolder);

// How a start hands its files to the running program: the files to open, then, when there are
// any to import, a mark that no absolute path can be, then those; and back.
QStringList handedOver(const CommandLine& line);
void splitHandedOver(const QStringList& handed, QStringList& open, QStringList& imports);

QString usageText();
QString versionText();

} // namespace app
