#pragma once
// The TLS tests' peers: a certificate authority of the tests' own, trusted through OpenSSL's
// SSL_CERT_FILE, and aiosmtpd (Debian's python3-aiosmtpd) with TLS and login on a free loopback
// port, one for each test. The including target defines MAILTLS_TEST_DIR, the folder of the
// scripts.

#include "TestEnv.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

// Made once in a test program; the authority is trusted from then on.
class TestAuthority
{
public:
    TestAuthority()
    {
        const int code = QProcess::execute(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(MAILTLS_TEST_DIR "/make_certificates.py"), folder_.path()});
        ok_ = code == 0;
        qputenv("SSL_CERT_FILE", QFile::encodeName(folder_.filePath(QStringLiteral("ca.pem"))));
    }
    bool ok() const { return ok_; }
    QString folder() const { return folder_.path(); }

private:
    QTemporaryDir folder_;
    bool ok_ = false;
};

class TlsTestServer
{
public:
    enum class Mode { StartTls, Tls, Plain };

    // `certificate` is one of good, othername, expired, untrusted; the server takes the login
    // of `user` with `password` and no other (`password` XOR `mask`, byte by byte, when a mask
    // is given), and refuses any other with its own reply or, when given, `refusal` (one line,
    // without its CR LF, sent as these bytes).
    TlsTestServer(const TestAuthority& authority, Mode mode,
                  const QString& certificate = QStringLiteral("good"),
                  const QString& mechanisms = QStringLiteral("PLAIN,LOGIN"),
                  const QByteArray& user = "ann", const QByteArray& password = "s3cret pass",
                  unsigned char mask = 0, const QByteArray& refusal = {})
    {
        const char* modes[] = {"starttls", "tls", "plain"};
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral(MAILTLS_TEST_DIR "/tls_server.py"), folder_.path(),
                        authority.folder(), QString::fromLatin1(modes[int(mode)]), certificate,
                        mechanisms, QString::number(mask), QString::fromLatin1(refusal.toHex())});
        // The login goes in on standard input, never on a command line.
        if (process_.waitForStarted(10000)) {
            process_.write(user + '\n' + password + '\n');
            if (process_.waitForReadyRead(20000))
                port_ = quint16(process_.readLine().trimmed().toUInt());
        }
    }
    ~TlsTestServer()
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
    int count() const
    {
        return int(QDir(folder_.path()).entryList({QStringLiteral("*.eml")}, QDir::Files).size());
    }
    // Each login tried: "MECHANISM user ok" or "MECHANISM user refused", one a line.
    QByteArray logins() const { return readBytes(folder_.filePath(QStringLiteral("logins"))); }

private:
    QTemporaryDir folder_;
    QProcess process_;
    quint16 port_ = 0;
};
