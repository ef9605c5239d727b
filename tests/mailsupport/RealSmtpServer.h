#pragma once
// aiosmtpd (Debian's python3-aiosmtpd, run by /usr/bin/python3) on a free loopback port, started
// for one test and ended with it; it stores each message it takes in a folder of its own.

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

class RealSmtpServer
{
public:
    RealSmtpServer();
    ~RealSmtpServer();
    RealSmtpServer(const RealSmtpServer&) = delete;
    RealSmtpServer& operator=(const RealSmtpServer&) = delete;

    // 0 when the server did not start.
    quint16 port() const { return port_; }
    // The data of the n-th message (from 1), transparency periods removed.
    QByteArray stored(int n) const;
    // Its envelope: the sender, then each recipient, one a line.
    QByteArray envelope(int n) const;
    // The message as Python's mail reader decodes it: "fromName", "fromAddress", "toName",
    // "toAddress", "subject", "charset" and "body" (or "error").
    QJsonObject decoded(int n) const;
    // How many messages it has taken.
    int count() const;

private:
    QTemporaryDir folder_;
    QProcess process_;
    quint16 port_ = 0;
};
