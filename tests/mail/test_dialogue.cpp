// The SMTP dialogue against scripted servers of our own, driven through the mail dialog's Send
// button: the boxes in their order, whether the message went, the exact bytes the server got.

#include "MailTests.h"
#include "MessageCheck.h"
#include "ScriptedSmtpServer.h"

#include <QtTest>
#include <cstdlib>

// Plays both ends of a mail dialogue and checks what the user sees against what went over the
// wire. A data row supplies a script of server replies; dialogue() serves it from a local server,
// clicks Send, waits for the server to finish, and only then compares boxes, window, mail.ini and
// bytes. Two further tests call mail::SendMail without a window, one with empty values and one
// with values that must be refused. The last one sets the two time-outs far apart to tell them
// from each other. Clock, unique part and time zone are fixed, since messages are compared byte
// for byte.
Q_DECLARE_METATYPE(mail::MessageFields)

namespace {

const QByteArray kHelo = "HELO nimbra\r\n";
const QByteArray kMail = "MAIL FROM:<cook@example.org>\r\n";
const QByteArray kRcpt = "RCPT TO:<friend@example.net>\r\n";
const QByteArray kData = "DATA\r\n";
// The whole text sent after the 354 reply, closing dot included. The line ".." is a lone dot of
// the directions, doubled as SMTP requires; sent single, it would end the message before "Bake."
// and the rest would be read as commands.
const QByteArray kMessage = "Date: 3 Feb 2001 09:05 +0000\r\n"
                            "From: Ann Cook <cook@example.org>\r\n"
                            "To: Bob Friend <friend@example.net>\r\n"
                            "Subject: Recipe from Marjolet\r\n"
                            "Message-ID: <0123456789abcdef0123456789abcdef@example.org>\r\n"
                            "X-Origin: Message created by Nimbra mail system\r\n"
                            "\r\n"
                            "Hello\r\n"
                            "Recipe from Marjolet\r\n"
                            "Pancakes (3 Feb 2001) from Grandma\r\n"
                            "Ingredients:\r\n"
                            "Flour\r\n"
                            "Milk\r\n"
                            "Directions:\r\n"
                            "Mix.\r\n"
                            "..\r\n"
                            "Bake."
                            "\r\n.\r\n";
const QByteArray kQuit = "QUIT\r\n";
// Namespace-scope objects of one file are initialised in the order they are written, so this sum
// has to stay below the constants it adds up.
const QByteArray kAll = kHelo + kMail + kRcpt + kData + kMessage + kQuit;

const QString kSmtpFailure = QStringLiteral("Error: Error SMTP Send Failure");
const QString kSendFailed = QStringLiteral(
    "Error: Send was a failure, please double check your out-going (SMTP) mail server or your "
    "internet connections.");

// 2001-02-03 09:05 UTC
constexpr std::time_t kSent = 981191100;

// One reply per step, and the index is the step that with() takes: 0 greeting, 1 HELO, 2 MAIL
// FROM, 3 RCPT TO, 4 DATA, 5 end of data, 6 QUIT.
QByteArrayList goodScript()
{
    return {"220 ready\r\n",    "250 hello\r\n",       "250 sender ok\r\n", "250 recipient ok\r\n",
            "354 go ahead\r\n", "250 queued as 1\r\n", "221 bye\r\n"};
}

// The good script with one reply exchanged; step must lie in 0 to 6. A reply holding '|' carries
// an instruction to the server, such as "|close", and the steps behind it are dropped: with(2,
// "250 sen|close") has three entries, with(3, "251 will forward\r\n") still has seven.
QByteArrayList with(int step, const QByteArray& reply)
{
    QByteArrayList script = goodScript();
    script[step] = reply;
    return script.mid(0, step + 1) +
           (reply.contains('|') ? QByteArrayList() : script.mid(step + 1));
}

// One SMTP reply of several lines: "250-" marks a line with more to follow, "250 " the last. Each
// line takes width + 6 bytes, so 40 lines of 900 make 36,240 bytes, within the 64 KiB bound, and
// 80 lines make 72,480, beyond it, while no single line comes near the 1,206 bytes of the row that
// tests the line bound.
QByteArray multiLine(int lines, int width)
{
    QByteArray reply;
    for (int i = 0; i < lines; ++i)
        reply += QByteArray(i + 1 < lines ? "250-" : "250 ") + QByteArray(width, 'x') + "\r\n";
    return reply;
}

// Where the dialog is sent: to the scripted server, to a name that does not resolve, or to a local
// port where nobody listens. Only the first has a script to play.
enum class Host { Server, Unknown, Refused };

} // namespace

// addColumn and QFETCH need both types known to Qt's meta-type system. The macro must stand at
// global scope, hence after the unnamed namespace that declares Host.
Q_DECLARE_METATYPE(ScriptedSmtpServer::Pieces)
Q_DECLARE_METATYPE(Host)

class TestSmtpDialogue : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the tests. The expected Date line reads 09:05 +0000, which is kSent in UTC;
    // in the zone of the machine it could differ. tzset() makes the C library take up the new
    // value.
    void initTestCase()
    {
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
    }

    // The rows fix which replies decide the outcome. A 554 greeting is passed over and 251 to RCPT
    // TO is accepted, but DATA needs its 354, so even a 250 there fails. Once the end of data has
    // its 250 the message counts as sent, and a reset or close at QUIT changes nothing.
    void dialogue_data()
    {
        using P = ScriptedSmtpServer::Pieces;
        QTest::addColumn<QByteArrayList>("script");
        // How a reply is cut up on its way. The first three rows play the same script in three
        // ways and expect the same result, so the client may not take one read for one reply.
        QTest::addColumn<P>("pieces");
        QTest::addColumn<Host>("host");
        // Set for the two rows in which the server drops the connection after its 354, so that
        // there is a long body still to be written.
        QTest::addColumn<bool>("bigBody");
        // The expected boxes in order; dialogue() also queues one answer for each entry.
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QByteArray>("received");
        // True where the connection breaks during the data: how much of the body had arrived by
        // then depends on timing, so only the beginning can be compared.
        QTest::addColumn<bool>("receivedIsPrefix");

        const QStringList none;
        // A failure after connecting gives two boxes, the cause and then the general one. The rows
        // that use this pair and compare exact bytes have no QUIT at the end: after a failure the
        // client just hangs up.
        const QStringList failed{kSmtpFailure, kSendFailed};
        // newRow returns a reference, and a lambda with a deduced return type would turn it into a
        // copy, which QTestData does not allow. The pointer keeps the row itself, so that the
        // values streamed in reach the table.
        auto row = [](const char* name) { return &QTest::newRow(name); };

        *row("whole replies") << goodScript() << P::Whole << Host::Server << false << none << true
                              << kAll << false;
        *row("one byte per segment") << goodScript() << P::OneBytePerSegment << Host::Server
                                     << false << none << true << kAll << false;
        *row("code, then the rest") << goodScript() << P::CodeThenRest << Host::Server << false
                                    << none << true << kAll << false;
        *row("greeting of several lines")
            << with(0, "220-mail.example.org\r\n220-no spam\r\n220 ready\r\n") << P::Whole
            << Host::Server << false << none << true << kAll << false;
        *row("several lines in one byte segments")
            << with(1, "250-hello\r\n250-SIZE 1000\r\n250 HELP\r\n") << P::OneBytePerSegment
            << Host::Server << false << none << true << kAll << false;
        *row("long reply within bounds") << with(1, multiLine(40, 900)) << P::Whole << Host::Server
                                         << false << none << true << kAll << false;
        *row("refusing greeting is not judged")
            << with(0, "554 go away\r\n") << P::Whole << Host::Server << false << none << true
            << kAll << false;
        *row("251 to RCPT TO") << with(3, "251 will forward\r\n") << P::Whole << Host::Server
                               << false << none << true << kAll << false;
        *row("550 to RCPT TO") << with(3, "550 no such user\r\n") << P::Whole << Host::Server
                               << false << failed << false << kHelo + kMail + kRcpt << false;
        *row("354 to DATA goes on") << with(4, "354 end with .\r\n") << P::Whole << Host::Server
                                    << false << none << true << kAll << false;
        *row("250 to DATA") << with(4, "250 what?\r\n") << P::Whole << Host::Server << false
                            << failed << false << kHelo + kMail + kRcpt + kData << false;
        *row("552 to the end of data")
            << with(5, "552 too big\r\n") << P::Whole << Host::Server << false << failed << false
            << kHelo + kMail + kRcpt + kData + kMessage << false;
        *row("closed at the greeting") << QByteArrayList{"|close"} << P::Whole << Host::Server
                                       << false << failed << false << QByteArray() << false;
        *row("closed inside a reply") << with(2, "250 sen|close") << P::Whole << Host::Server
                                      << false << failed << false << kHelo + kMail << false;
        *row("reply line over the bound")
            << with(1, "250 " + QByteArray(1200, 'x') + "\r\n") << P::Whole << Host::Server << false
            << failed << false << kHelo << false;
        *row("reply over 64 KiB") << with(1, multiLine(80, 900)) << P::Whole << Host::Server
                                  << false << failed << false << kHelo << false;
        *row("never answers") << QByteArrayList{"|silent"} << P::Whole << Host::Server << false
                              << failed << false << QByteArray() << false;
        *row("reset after the end of data") << with(6, "|reset") << P::Whole << Host::Server
                                            << false << none << true << kAll << false;
        *row("closed at QUIT") << with(6, "|close") << P::Whole << Host::Server << false << none
                               << true << kAll << false;
        *row("closed in the middle of the data")
            << with(4, "354 go ahead\r\n|dropdata") << P::Whole << Host::Server << true << failed
            << false << kHelo + kMail + kRcpt + kData + "Date: 3 Feb 2001 09:05 +0000\r\n"
            << true;
        *row("closed as the data begins")
            << with(4, "354 go ahead\r\n|close") << P::Whole << Host::Server << true << failed
            << false << kHelo + kMail + kRcpt + kData << true;
        *row("unknown host") << QByteArrayList() << P::Whole << Host::Unknown << false
                             << QStringList{QStringLiteral("Error: Invalid Hostname"), kSendFailed}
                             << false << QByteArray() << false;
        *row("refused connection")
            << QByteArrayList() << P::Whole << Host::Refused << false
            << QStringList{QStringLiteral(
                               "Error: Error with socket while trying to connect with remote host"),
                           kSendFailed}
            << false << QByteArray() << false;
    }

    void dialogue()
    {
        QFETCH(QByteArrayList, script);
        QFETCH(ScriptedSmtpServer::Pieces, pieces);
        QFETCH(Host, host);
        QFETCH(bool, bigBody);
        QFETCH(QStringList, boxes);
        QFETCH(bool, sent);
        QFETCH(QByteArray, received);
        QFETCH(bool, receivedIsPrefix);

        DialogFixture f;
        f.snapshot = pancakes();
        // 8 << 20 is 8,388,608 characters.
        if (bigBody)
            f.snapshot.directions = QString(8 << 20, QLatin1Char('y'));
        f.dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
        f.memo()->setText(QStringLiteral("Hello"));

        // Counted once the window is up, so that what showing it opens is already included, and
        // before the server exists, whose sockets must not be.
        const int descriptorsBefore = openDescriptors();
        // Stays null for the unknown and the refusing host; the checks on received bytes are
        // skipped then.
        std::unique_ptr<ScriptedSmtpServer> server;
        mail::SmtpOptions options;
        // A fixed time and unique part make the Date and Message-ID lines the same on every run.
        options.now = [] { return kSent; };
        options.uniquePart = [] { return mailcheck::kUniquePart; };
        // A reply fed one byte at a time waits on the client's reads each byte; on a busy machine
        // with many sockets that can take a while, and no row of that kind tests a time-out.
        options.replyTimeout = std::chrono::milliseconds(
            pieces == ScriptedSmtpServer::Pieces::OneBytePerSegment ? 20000 : 1000);
        options.endOfDataTimeout = std::chrono::milliseconds(5000);
        QString serverName = QStringLiteral("127.0.0.1");
        if (host == Host::Server) {
            server = std::make_unique<ScriptedSmtpServer>(script, pieces);
            options.port = server->port();
        } else if (host == Host::Refused) {
            options.port = closedLoopbackPort();
        } else {
            // The top-level domain "invalid" is reserved and never registered, so the lookup fails
            // on any properly set up network.
            serverName = QStringLiteral("no-such-host.invalid");
        }
        f.dialog->setSmtpOptionsForTesting(options);
        f.fill(serverName);

        // While the message goes out, both buttons are off and the cursor is busy.
        bool busyWhileSending = false;
        // The answers must be queued before the click, because the boxes come up while it is being
        // handled. The first box appears with the send still under way, so its callback is the
        // place to look at buttons and cursor; rows without a box cannot observe this, and the
        // check below leaves them out.
        for (int i = 0; i < boxes.size(); ++i)
            f.dialogs.answer(platform::Answer::Ok, [&f, &busyWhileSending, i] {
                if (i == 0)
                    busyWhileSending = !f.button(1)->isEnabled() && !f.button(2)->isEnabled() &&
                                       QApplication::overrideCursor() &&
                                       QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            });
        // The whole send runs inside this click, so the dialog's state can be checked straight
        // after it. The server may still be finishing its side, hence the wait before its bytes
        // are read.
        QTest::mouseClick(f.button(1), Qt::LeftButton);
        if (server)
            server->wait();

        QCOMPARE(f.dialogs.messages(), boxes);
        QVERIFY2(f.dialogs.unexpected.isEmpty(), qPrintable(f.dialogs.unexpected.join('\n')));
        if (!boxes.isEmpty())
            QVERIFY(busyWhileSending);
        QCOMPARE(f.dialog->isVisible(), !sent);
        // The fixture starts without a mail.ini, so the file exists only if this send wrote it.
        QCOMPARE(QFile::exists(f.dir.file(QStringLiteral("mail.ini"))), sent);
        // Buttons and cursor must be restored on every path, failed sends included.
        QVERIFY(f.button(1)->isEnabled());
        QVERIFY(f.button(2)->isEnabled());
        QVERIFY(!QApplication::overrideCursor());
        if (server) {
            QVERIFY(server->accepted());
            if (receivedIsPrefix)
                QVERIFY2(server->received().startsWith(received),
                         server->received().left(400).constData());
            else
                QCOMPARE(server->received(), received);
        }
        // The server goes first, so that its own sockets are not counted; a higher number now
        // means the client left a descriptor open.
        server.reset();
        QCOMPARE(openDescriptors(), descriptorsBefore);
    }

    // Called directly: an empty body puts the end of data right after the header's empty
    // line; an empty address and name go out empty.
    void emptyBodyAndEmptyValues()
    {
        ScriptedDialogs dialogs;
        const int descriptors = openDescriptors();
        ScriptedSmtpServer server(goodScript());
        mail::SmtpOptions options;
        options.port = server.port();
        options.now = [] { return kSent; };
        options.uniquePart = [] { return mailcheck::kUniquePart; };
        QVERIFY(mail::SendMail(dialogs, "localhost",
                               {.toAddress = "friend@example.net", .toName = "Bob"}, options));
        server.wait();
        // Unlike in dialogue(), the server object is still alive here, so the numbers agree only
        // if wait() leaves its sockets closed.
        QCOMPARE(openDescriptors(), descriptors);
        QCOMPARE(dialogs.shown.size(), 0);
        // "From:  <>" has two spaces, one after the colon and one between the empty name and the
        // address. With no sender address to take a domain from, the Message-ID falls back to
        // marjolet.invalid, where kMessage has example.org.
        QCOMPARE(server.received(), kHelo + "MAIL FROM:<>\r\n" + kRcpt + kData +
                                        "Date: 3 Feb 2001 09:05 +0000\r\n"
                                        "From:  <>\r\n"
                                        "To: Bob <friend@example.net>\r\n"
                                        "Subject: \r\n"
                                        "Message-ID: <0123456789abcdef0123456789abcdef"
                                        "@marjolet.invalid>\r\n"
                                        "X-Origin: Message created by Nimbra mail system\r\n"
                                        "\r\n"
                                        "\r\n.\r\n" +
                                        kQuit);
    }

    // Called directly with a value holding CR, LF or NUL (which could add a command, a recipient
    // or a header line of its own): refused before anything is connected.
    void lineBreakingValuesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("server");
        QTest::addColumn<mail::MessageFields>("fields");
        QTest::addColumn<QString>("box");
        // Filled by position, so reordering the members of MessageFields would silently put these
        // values into other fields.
        const mail::MessageFields good{"cook@example.org", "friend@example.net", "Ann", "Bob", "Hi",
                                       "Body\r\n"};
        // Copies the good fields and changes the one the member pointer names, so that a refusal
        // can only come from that value.
        auto withValue = [&](QByteArray mail::MessageFields::*value, const QByteArray& bytes) {
            mail::MessageFields f = good;
            f.*value = bytes;
            return f;
        };
        using F = mail::MessageFields;
        QTest::newRow("subject, CR LF")
            << QByteArray("localhost") << withValue(&F::subject, "Hi\r\nBcc: x@example.com")
            << kSmtpFailure;
        QTest::newRow("recipient, CR LF")
            << QByteArray("localhost")
            << withValue(&F::toAddress, "friend@example.net>\r\nRCPT TO:<x@example.com")
            << kSmtpFailure;
        QTest::newRow("sender, LF")
            << QByteArray("localhost") << withValue(&F::fromAddress, "a@b\nRSET") << kSmtpFailure;
        QTest::newRow("sender's name, CR")
            << QByteArray("localhost") << withValue(&F::fromName, "Ann\r") << kSmtpFailure;
        // The length is given because the constructor would otherwise stop at the NUL and leave
        // the harmless "Bo".
        QTest::newRow("recipient's name, NUL")
            << QByteArray("localhost") << withValue(&F::toName, QByteArray("Bo\0b", 4))
            << kSmtpFailure;
        // The fields are good here; a bad server name is reported as a host name error, not as a
        // send failure.
        QTest::newRow("server, CR LF")
            << QByteArray("localhost\r\nQUIT") << good << QStringLiteral("Error: Invalid Hostname");
    }
    void lineBreakingValuesAreRefused()
    {
        QFETCH(QByteArray, server);
        QFETCH(mail::MessageFields, fields);
        QFETCH(QString, box);
        ScriptedDialogs dialogs;
        // A working server stands ready, so a client that connected before checking its values
        // would be noticed.
        ScriptedSmtpServer smtp(goodScript());
        mail::SmtpOptions options;
        options.port = smtp.port();
        // One answer is enough: called directly, SendMail shows only the cause, and the general
        // box is added when sending through the dialog.
        dialogs.answer(platform::Answer::Ok);
        QVERIFY(!mail::SendMail(dialogs, server, fields, options));
        smtp.wait();
        QCOMPARE(dialogs.messages(), QStringList({box}));
        QVERIFY(!smtp.accepted());
        QCOMPARE(smtp.received(), QByteArray());
    }

    // The end of data has a wait of its own (a sender that waited there for the ordinary reply
    // time, here ten minutes, would hold this test until it is ended).
    void endOfDataHasItsOwnWait()
    {
        DialogFixture f;
        f.snapshot = pancakes();
        f.dialog->show();
        f.memo()->setText(QStringLiteral("Hello"));
        // The server answers up to the 354, takes the message and then says nothing.
        ScriptedSmtpServer server(with(5, "|silent"));
        mail::SmtpOptions options;
        options.port = server.port();
        options.now = [] { return kSent; };
        options.uniquePart = [] { return mailcheck::kUniquePart; };
        options.replyTimeout = std::chrono::minutes(10);
        options.endOfDataTimeout = std::chrono::milliseconds(300);
        f.dialog->setSmtpOptionsForTesting(options);
        f.fill(QStringLiteral("127.0.0.1"));
        f.dialogs.answer(platform::Answer::Ok);
        f.dialogs.answer(platform::Answer::Ok);
        QTest::mouseClick(f.button(1), Qt::LeftButton);
        server.wait();
        QCOMPARE(f.dialogs.messages(), QStringList({kSmtpFailure, kSendFailed}));
        // No QUIT follows the time-out, as after the other failures.
        QCOMPARE(server.received(), kHelo + kMail + kRcpt + kData + kMessage);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc file has to be included below it.
QTEST_MAIN(TestSmtpDialogue)

#include "test_dialogue.moc"
