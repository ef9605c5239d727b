// Servers that misbehave where the TLS handshake should be, at once and after STARTTLS: a
// reset, bytes that are no TLS, a handshake that trickles in one byte every few seconds. Each
// ends within the reply time-out (the handshake counts as a reply) with its box, the socket
// closed, and no password or message sent.

#include "HostileTlsServer.h"
#include "MailTlsTests.h"
#include "ScriptedDialogs.h"

#include "mail/Mailu.h"

#include <QDir>
#include <QElapsedTimer>
#include <QtTest>

namespace {

using Fault = HostileTlsServer::Fault;

constexpr int kReplyMs = 2000;
// What a case may take beyond the time-out: generous, for a loaded machine and the sanitizer
// build.
constexpr int kMarginMs = 4000;

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::NoDotAndDotDot | QDir::AllEntries)
                   .size());
}

} // namespace

class TestHostileTls : public QObject
{
    Q_OBJECT
private slots:
    void handshakeFaults_data()
    {
        QTest::addColumn<bool>("startTls");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<int>("waitsMs");
        for (const bool startTls : {false, true}) {
            const char* how = startTls ? "STARTTLS" : "SSL/TLS";
            QTest::addRow("%s: reset", how) << startTls << Fault::Reset << 0;
            QTest::addRow("%s: garbage", how) << startTls << Fault::Garbage << 0;
            QTest::addRow("%s: trickle", how) << startTls << Fault::Trickle << kReplyMs;
        }
    }
    void handshakeFaults()
    {
        QFETCH(bool, startTls);
        QFETCH(Fault, fault);
        QFETCH(int, waitsMs);
        HostileTlsServer server(startTls, fault);
        QVERIFY(server.port() != 0);
        const int descriptors = openDescriptors();
        ScriptedDialogs dialogs;
        mail::SmtpOptions options;
        options.port = server.port();
        options.security = startTls ? mail::Security::StartTls : mail::Security::Tls;
        options.login = true;
        options.userName = "ann";
        options.password = "s3cret pass";
        options.replyTimeout = std::chrono::milliseconds(kReplyMs);
        QElapsedTimer clock;
        clock.start();
        const bool sent =
            mail::SendMail(dialogs, "localhost",
                           {"cook@example.org", "friend@example.net", "Ann", "Bob", "Tea", "Boil."},
                           options)
                .sent();
        const qint64 took = clock.elapsed();
        QVERIFY(!sent);
        QCOMPARE(dialogs.messages(),
                 QStringList({"Error: The connection to the mail server could not be secured"}));
        QVERIFY2(took >= waitsMs - 100, qPrintable(QString::number(took)));
        QVERIFY2(took < waitsMs + kMarginMs, qPrintable(QString::number(took)));
        server.wait();
        QVERIFY(server.clientClosed());
        QCOMPARE(openDescriptors(), descriptors);
        QCOMPARE(server.clearText(),
                 startTls ? QByteArray("EHLO nimbra\r\nSTARTTLS\r\n") : QByteArray());
    }
};

QTEST_MAIN(TestHostileTls)

#include "test_hostile_tls.moc"
