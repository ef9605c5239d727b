#include "platform/ProgramDir.h"

#include "platform/IoError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

QString& overridden()
{
    static QString dir;
    return dir;
}

QString withoutTrailingSeparator(QString dir)
{
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir;
}

QString executableDir()
{
    return withoutTrailingSeparator(QCoreApplication::applicationDirPath());
}

struct Resolved
{
    bool portable = false;
    QString programDir;
    QString helpFile;
};

// Decided once, on first use: the answer must not change while the program runs.
const Resolved& resolved()
{
    static const Resolved r = [] {
        Resolved out;
        const QString exe = executableDir();
        out.portable = QFileInfo(exe + QStringLiteral("/mjl.hlp")).isFile() &&
                       ::access(QFile::encodeName(exe).constData(), W_OK) == 0;
        if (out.portable) {
            out.programDir = exe;
            out.helpFile = exe + QStringLiteral("/mjl.hlp");
            return out;
        }
        out.programDir = userProgramDir();
        out.helpFile = QDir::cleanPath(exe + QStringLiteral("/../share/marjolet/mjl.hlp"));
        // Made on first start; the folder holds the user's mail settings, so it is the user's
        // alone. When it cannot be made, the commands that use it report that as they would
        // for any missing program directory.
        QDir().mkpath(QFileInfo(out.programDir).path());
        ::mkdir(QFile::encodeName(out.programDir).constData(), 0700);
        return out;
    }();
    return r;
}

} // namespace

QString userProgramDir()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (!base.startsWith(QLatin1Char('/')))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return withoutTrailingSeparator(QDir::cleanPath(base + QStringLiteral("/marjolet")));
}

bool isPortable()
{
    return overridden().isEmpty() ? resolved().portable : true;
}

QString programDir()
{
    return overridden().isEmpty() ? resolved().programDir : withoutTrailingSeparator(overridden());
}

void enterProgramDir()
{
    if (::chdir(QFile::encodeName(programDir()).constData()) != 0)
        throwErrno();
}

QString helpFile()
{
    return overridden().isEmpty() ? resolved().helpFile : programDir() + QStringLiteral("/mjl.hlp");
}

void setProgramDirForTesting(const QString& dir)
{
    overridden() = dir;
}

} // namespace platform
