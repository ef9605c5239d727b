// The mail dialog's Send against a hostile server of our own on loopback: connections reset at
// each step, replies of 100 MB, replies a byte at a time, binary garbage, replies with no line
// end, a server that never reads. Each case must end within its time-outs with the boxes a user
// is meant to see, the dialog as a failed (or a successful) send leaves it, and no descriptor
// left open.

#include "MailDialogFixture.h"
#include "MailFaults.h"
#include "MessageCheck.h"
#include "ScriptedSmtpServer.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtTest>
#include <cstdlib>

using namespace faults;

namespace {

// The time-outs of these cases, short so that the table runs in seconds.
constexpr int kConnectMs = 2000;
constexpr int kSendMs = 700;
constexpr int kReplyMs = 700;
constexpr int kEndOfDataMs = 1400;
// What a case may take beyond the time-outs it waits for: generous, for a loaded machine and
// the sanitizer build.
constexpr int kMarginMs = 4000;

QByteArray garbage(int size, quint32 seed, bool lineBreaks)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes) {
        c = char(random.bounded(256));
        if ((!lineBreaks && c == '\n') || c == '|') // "|" would end the script's step
            c = '\x00';
    }
    bytes[0] = '\xff'; // never the beginning of a "2xx" code
    return bytes;
}

QByteArrayList lfOnly()
{
    QByteArrayList script = goodScript();
    for (QByteArray& step : script)
        step.replace("\r\n", "\n");
    return script;
}

} // namespace

class TestHostileServer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
    }

    void hostile_data()
    {
        QTest::addColumn<QByteArrayList>("script");
        QTest::addColumn<bool>("bigBody");
        QTest::addColumn<int>("replyMs");
        QTest::addColumn<bool>("sent");
        // What the client sent before the fault, and whether it may have sent more.
        QTest::addColumn<QByteArray>("received");
        QTest::addColumn<bool>("receivedIsPrefix");
        // The time-out the case must wait for (0 when nothing need be waited for).
        QTest::addColumn<int>("waitsMs");

        const QByteArray upToData = kHelo + kMail + kRcpt + kData;
        const QByteArray dateLine = "Date: 3 Feb 2001 09:05 +0000\r\n";
        const QByteArray line94 = "250-" + QByteArray(94, 'x') + "\r\n";
        auto row = [](const char* name) { return &QTest::newRow(name); };

        // A reset (SO_LINGER 0, then close) at every step of the dialogue.
        *row("reset instead of the greeting")
            << QByteArrayList{"|reset"} << false << kReplyMs << false << QByteArray() << false << 0;
        *row("reset right after the greeting") << QByteArrayList{"220 ready\r\n|reset"} << false
                                               << kReplyMs << false << QByteArray() << true << 0;
        *row("reset after HELO") << with(1, "|reset") << false << kReplyMs << false << kHelo
                                 << false << 0;
        *row("reset after MAIL FROM")
            << with(2, "|reset") << false << kReplyMs << false << kHelo + kMail << false << 0;
        *row("reset after RCPT TO") << with(3, "|reset") << false << kReplyMs << false
                                    << kHelo + kMail + kRcpt << false << 0;
        *row("reset after DATA") << with(4, "|reset") << false << kReplyMs << false << upToData
                                 << false << 0;
        *row("reset during the data") << with(4, "354 go ahead\r\n|dropdata") << true << kReplyMs
                                      << false << upToData + dateLine << true << 0;
        *row("reset after the end of data, before its reply")
            << with(5, "|reset") << false << kReplyMs << false << upToData + dateLine << true << 0;
        *row("reset once the end of data is accepted")
            << with(5, "250 queued as 1\r\n|reset") << false << kReplyMs << true
            << upToData + dateLine << true << 0;
        *row("reset at QUIT") << with(6, "|reset") << false << kReplyMs << true
                              << upToData + dateLine << true << 0;

        // Replies of 100 MB: the reader's bounds end them long before the time-out.
        *row("greeting of 100 MB in one line")
            << QByteArrayList{"x|flood"} << false << 60000 << false << QByteArray() << false << 0;
        *row("reply to HELO of 100 MB in lines")
            << with(1, line94 + "|flood") << false << 60000 << false << kHelo << false << 0;
        *row("100 MB of replies to HELO at once")
            << with(1, "250 ok\r\n|flood") << false << 60000 << false << kHelo << false << 0;

        // One byte every kTrickleMs, so that every receive gets something well within the
        // time-out, while the whole reply takes far longer than it.
        const QByteArray slow = QByteArray(60, 'x') + "\r\n|trickle";
        *row("greeting a byte at a time") << QByteArrayList{"220 " + slow} << false << kReplyMs
                                          << false << QByteArray() << false << kReplyMs;
        *row("reply to MAIL FROM a byte at a time") << with(2, "250 " + slow) << false << kReplyMs
                                                    << false << kHelo + kMail << false << kReplyMs;
        *row("reply to the end of data a byte at a time")
            << with(5, "250 " + slow) << false << kReplyMs << false << upToData + dateLine << true
            << kEndOfDataMs;
        *row("reply to QUIT a byte at a time") << with(6, "221 " + slow) << false << kReplyMs
                                               << true << upToData + dateLine << true << kReplyMs;

        // Binary garbage.
        *row("garbage greeting with no line break")
            << QByteArrayList{garbage(8192, 1, false) + "|silent"} << false << 60000 << false
            << QByteArray() << false << 0;
        *row("garbage reply to HELO") << with(1, garbage(65536, 2, true) + "|silent") << false
                                      << kReplyMs << false << kHelo << false << 0;
        *row("binary in the text of a reply")
            << with(1, QByteArray("250 \x00\x01\x1b\x7f\x80\xfe\xff\r\n", 13)) << false << kReplyMs
            << true << upToData + dateLine << true << 0;
        *row("NUL before the code") << with(1, QByteArray(1, '\0') + "250 hello\r\n") << false
                                    << kReplyMs << false << kHelo << false << 0;

        // Replies with no CR LF.
        *row("greeting with no line end") << QByteArrayList{"220 ready|silent"} << false << kReplyMs
                                          << false << QByteArray() << false << kReplyMs;
        *row("reply with no line end, then closed")
            << with(1, "250 hello|close") << false << kReplyMs << false << kHelo << false << 0;
        *row("replies ended by CR alone") << QByteArrayList{"220 ready\r|silent"} << false
                                          << kReplyMs << false << QByteArray() << false << kReplyMs;
        *row("replies ended by LF alone are read")
            << lfOnly() << false << kReplyMs << true << upToData + dateLine << true << 0;

        // A server that never reads.
        *row("accepts, never answers, never reads") << QByteArrayList{"|stall"} << false << kReplyMs
                                                    << false << QByteArray() << false << kReplyMs;
        *row("stops reading once DATA is answered")
            << with(4, "354 go ahead\r\n|stall") << true << kReplyMs << false << upToData << true
            << kSendMs;
    }

    void hostile()
    {
        QFETCH(QByteArrayList, script);
        QFETCH(bool, bigBody);
        QFETCH(int, replyMs);
        QFETCH(bool, sent);
        QFETCH(QByteArray, received);
        QFETCH(bool, receivedIsPrefix);
        QFETCH(int, waitsMs);

        DialogFixture f;
        f.snapshot = pancakes();
        if (bigBody)
            f.snapshot.directions = QString(8 << 20, QLatin1Char('y'));
        f.dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
        f.memo()->setText(QStringLiteral("Hello"));
        if (!sent) {
            f.dialogs.answer(platform::Answer::Ok);
            f.dialogs.answer(platform::Answer::Ok);
        }

        const int descriptorsBefore = openDescriptors();
        auto server = std::make_unique<ScriptedSmtpServer>(script);
        mail::SmtpOptions options;
        options.port = server->port();
        options.now = [] { return mailcheck::kSent; };
        options.connectTimeout = milliseconds(kConnectMs);
        options.sendTimeout = milliseconds(kSendMs);
        options.replyTimeout = milliseconds(replyMs);
        options.endOfDataTimeout = milliseconds(kEndOfDataMs);
        f.dialog->setSmtpOptionsForTesting(options);
        f.fill(QStringLiteral("127.0.0.1"));

        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(f.button(1), Qt::LeftButton);
        const qint64 took = clock.elapsed();
        server->wait();
        qInfo("%s took %lld ms", QTest::currentDataTag(), took);

        // The longest the send may take: every time-out it could meet on its way, and the
        // margin. A hang would exceed it.
        const int bound = waitsMs + kMarginMs;
        QVERIFY2(took < bound, qPrintable(QStringLiteral("took %1 ms").arg(took)));
        // The sender waits in whole milliseconds, so it may end up to one early.
        QVERIFY2(took >= waitsMs - 1, qPrintable(QStringLiteral("took only %1 ms").arg(took)));

        const QStringList boxes = sent ? QStringList() : QStringList{kSmtpFailure, kSendFailed};
        QCOMPARE(f.dialogs.messages(), boxes);
        QVERIFY2(f.dialogs.unexpected.isEmpty(), qPrintable(f.dialogs.unexpected.join('\n')));
        QCOMPARE(f.dialog->isVisible(), !sent);
        QCOMPARE(QFile::exists(f.dir.file(QStringLiteral("mail.ini"))), sent);
        QVERIFY(f.button(1)->isEnabled());
        QVERIFY(f.button(2)->isEnabled());
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(server->accepted());
        if (receivedIsPrefix)
            QVERIFY2(server->received().startsWith(received),
                     server->received().left(400).constData());
        else
            QCOMPARE(server->received(), received);
        server.reset();
        QCOMPARE(openDescriptors(), descriptorsBefore);
    }
};

QTEST_MAIN(TestHostileServer)

#include "test_hostile.moc"
