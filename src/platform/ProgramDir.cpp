#include "platform/ProgramDir.h"

#include "platform/IoError.h"

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <unistd.h>

namespace platform {
namespace {

QString& overridden()
{
    static QString dir;
    return dir;
}

} // namespace

QString programDir()
{
    QString dir = overridden().isEmpty() ? QCoreApplication::applicationDirPath() : overridden();
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir;
}

void enterProgramDir()
{
    if (::chdir(QFile::encodeName(programDir()).constData()) != 0)
        throwErrno();
}

QString helpFile()
{
    return programDir() + QStringLiteral("/mjl.hlp");
}

void setProgramDirForTesting(const QString& dir)
{
    overridden() = dir;
}

} // namespace platform
