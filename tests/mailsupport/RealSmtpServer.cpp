/*
 * Runs a Python mail server as a child process and reads back the files it writes for each
 * message. The constructor waits until the server prints its port, and the destructor stops the
 * process before the folder is removed.
 */
#include "RealSmtpServer.h"

#include "TestEnv.h"

#include <QDir>
#include <QJsonDocument>

namespace {

QString script()
{
    return QStringLiteral(SMTP_SERVER_SCRIPT);
}

} // namespace

RealSmtpServer::RealSmtpServer()
{
    // Only the error output is passed on to the test's own; standard output stays readable here
    // for the port.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral("/usr/bin/python3"), {script(), folder_.path()});
    // A timeout or a line that is no number leaves port_ at 0.
    if (process_.waitForStarted(10000) && process_.waitForReadyRead(20000))
        port_ = quint16(process_.readLine().trimmed().toUInt());
}

RealSmtpServer::~RealSmtpServer()
{
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

QByteArray RealSmtpServer::stored(int n) const
{
    return readBytes(folder_.filePath(QStringLiteral("message-%1.eml").arg(n)));
}

QByteArray RealSmtpServer::envelope(int n) const
{
    return readBytes(folder_.filePath(QStringLiteral("message-%1.envelope").arg(n)));
}

QJsonObject RealSmtpServer::decoded(int n) const
{
    return QJsonDocument::fromJson(
               readBytes(folder_.filePath(QStringLiteral("message-%1.json").arg(n))))
        .object();
}

int RealSmtpServer::count() const
{
    return int(QDir(folder_.path()).entryList({QStringLiteral("*.eml")}, QDir::Files).size());
}
