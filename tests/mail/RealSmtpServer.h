#pragma once
// aiosmtpd (Debian's python3-aiosmtpd, run by /usr/bin/python3) on a free loopback port, started
// for one test and ended with it; it stores each message it takes in a folder of its own. The
// including target defines MAIL_TEST_DIR, the folder of smtp_server.py.

#include "TestEnv.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

class RealSmtpServer
{
public:
    RealSmtpServer()
    {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral(MAIL_TEST_DIR "/smtp_server.py"), folder_.path()});
        if (process_.waitForStarted(10000) && process_.waitForReadyRead(20000))
            port_ = quint16(process_.readLine().trimmed().toUInt());
    }
    ~RealSmtpServer()
    {
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    quint16 port() const { return port_; }
    // The data of the n-th message (from 1), transparency periods removed.
    QByteArray stored(int n) const
    {
        return readBytes(folder_.filePath(QStringLiteral("message-%1.eml").arg(n)));
    }
    QByteArray envelope(int n) const
    {
        return readBytes(folder_.filePath(QStringLiteral("message-%1.envelope").arg(n)));
    }
    int count() const
    {
        return int(QDir(folder_.path()).entryList({QStringLiteral("*.eml")}, QDir::Files).size());
    }

private:
    QTemporaryDir folder_;
    QProcess process_;
    quint16 port_ = 0;
};
