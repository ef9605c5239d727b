// Each phase of the dialogue has a time-out of its own: with that one made short and every other
// one left at a minute, a server that stops at that phase ends the send within the short
// time-out and a small margin, with the phase's box.

#include "MailFaults.h"
#include "MessageCheck.h"
#include "ScriptedDialogs.h"
#include "ScriptedSmtpServer.h"

#include "mail/Mailu.h"

#include <QtTest>
#include <cstdlib>
#include <memory>

using namespace faults;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kShortMs = 500;
constexpr int kMarginMs = 750;

enum class Phase { Connect, Send, Reply, EndOfData };

} // namespace

Q_DECLARE_METATYPE(Phase)

class TestPhaseTimeouts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
    }

    void phase_data()
    {
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<QByteArrayList>("script"); // empty: a listener that never accepts
        QTest::addColumn<bool>("bigSubject");
        QTest::addColumn<bool>("bigBody");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("sent");

        const QString connectBox =
            QStringLiteral("Error with socket while trying to connect with remote host");
        const QString smtpBox = QStringLiteral("Error SMTP Send Failure");
        const QByteArrayList stallAfterData = with(4, "354 go ahead\r\n|stall");
        QTest::newRow("connect") << Phase::Connect << QByteArrayList() << false << false
                                 << connectBox << false;
        QTest::newRow("greeting") << Phase::Reply << QByteArrayList{"|silent"} << false << false
                                  << smtpBox << false;
        QTest::newRow("reply to HELO")
            << Phase::Reply << with(1, "|silent") << false << false << smtpBox << false;
        QTest::newRow("reply to MAIL FROM")
            << Phase::Reply << with(2, "|silent") << false << false << smtpBox << false;
        QTest::newRow("reply to RCPT TO")
            << Phase::Reply << with(3, "|silent") << false << false << smtpBox << false;
        QTest::newRow("reply to DATA")
            << Phase::Reply << with(4, "|silent") << false << false << smtpBox << false;
        QTest::newRow("send of a header line")
            << Phase::Send << stallAfterData << true << false << smtpBox << false;
        QTest::newRow("send of the body")
            << Phase::Send << stallAfterData << false << true << smtpBox << false;
        QTest::newRow("reply to the end of data")
            << Phase::EndOfData << with(5, "|silent") << false << false << smtpBox << false;
        QTest::newRow("reply to QUIT, after the message was accepted")
            << Phase::Reply << with(6, "|silent") << false << false << QString() << true;
    }

    void phase()
    {
        QFETCH(Phase, phase);
        QFETCH(QByteArrayList, script);
        QFETCH(bool, bigSubject);
        QFETCH(bool, bigBody);
        QFETCH(QString, box);
        QFETCH(bool, sent);

        const milliseconds minute(60'000), shortTime(kShortMs);
        mail::SmtpOptions options;
        options.now = [] { return mailcheck::kSent; };
        options.connectTimeout = phase == Phase::Connect ? shortTime : minute;
        options.sendTimeout = phase == Phase::Send ? shortTime : minute;
        options.replyTimeout = phase == Phase::Reply ? shortTime : minute;
        options.endOfDataTimeout = phase == Phase::EndOfData ? shortTime : minute;
        // Large enough that the socket buffers cannot take it while the server does not read.
        const QByteArray subject = bigSubject ? QByteArray(8 << 20, 's') : "Pancakes";
        const QByteArray body = bigBody ? QByteArray(8 << 20, 'b') : "Mix.\r\nBake.";

        ScriptedDialogs dialogs;
        const int descriptorsBefore = openDescriptors();
        std::unique_ptr<FullListener> full;
        std::unique_ptr<ScriptedSmtpServer> server;
        if (script.isEmpty()) {
            full = std::make_unique<FullListener>();
            QVERIFY2(full->ok(), "the listener's queue could not be filled");
            options.port = full->port();
        } else {
            server = std::make_unique<ScriptedSmtpServer>(script);
            options.port = server->port();
        }

        const Clock::time_point called = Clock::now();
        const bool result = mail::SendMail(dialogs, "127.0.0.1",
                                           {.fromAddress = "cook@example.org",
                                            .toAddress = "friend@example.net",
                                            .fromName = "Ann Cook",
                                            .toName = "Bob Friend",
                                            .subject = subject,
                                            .body = body},
                                           options)
                                .sent();
        const Clock::time_point returned = Clock::now();
        // The phase began after the server last sent something: measure from there, or from
        // the call when the server has sent nothing at all (the client waits for the greeting
        // from the moment it is connected, before the server takes the connection).
        Clock::time_point began = called;
        if (server) {
            server->wait();
            if (script.first() != "|silent")
                began = server->lastSentTime();
        }
        const double took = std::chrono::duration<double, std::milli>(returned - began).count();
        qInfo("%s: %.1f ms", QTest::currentDataTag(), took);

        QCOMPARE(result, sent);
        QCOMPARE(dialogs.messages(),
                 box.isEmpty() ? QStringList() : QStringList{QStringLiteral("Error: ") + box});
        // The sender waits in whole milliseconds, so it may end up to one early.
        QVERIFY2(took >= kShortMs - 1, qPrintable(QStringLiteral("ended after %1 ms").arg(took)));
        QVERIFY2(took < kShortMs + kMarginMs,
                 qPrintable(QStringLiteral("ended after %1 ms").arg(took)));
        if (server && phase == Phase::Send)
            QCOMPARE(server->received(), kHelo + kMail + kRcpt + kData);
        server.reset();
        full.reset();
        QCOMPARE(openDescriptors(), descriptorsBefore);
    }
};

QTEST_MAIN(TestPhaseTimeouts)

#include "test_phases.moc"
