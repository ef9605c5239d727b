// The sender over TLS with a login, against aiosmtpd: each way a secured send fails ends with
// its own box and nothing stored; the message that goes through is stored byte for byte.

#include "MailTlsTests.h"
#include "ScriptedDialogs.h"
#include "TlsTestServer.h"

#include "mail/Mailu.h"

#include <QtTest>

namespace {

using Mode = TlsTestServer::Mode;
using mail::Security;

constexpr std::time_t kSent = 981191100; // 2001-02-03 09:05 UTC

// The body has a line with a lone dot in the middle and no line end after "Boil.", two places
// where a sender could lose or alter text.
const mail::MessageFields kFields{
    "cook@example.org",    "friend@example.net", "Ann Cook", "Bob Friend", "Tea",
    "Water.\r\n.\r\nBoil."};
// What the server must hold for kFields. The Message-ID joins the fixed unique part to the domain
// of the sender's address, the lone dot comes back as a single dot, and the last line has gained
// the CRLF it lacked. The +0000 offset depends on the time zone set in initTestCase.
const QByteArray kStored = "Date: 3 Feb 2001 09:05 +0000\r\n"
                           "From: Ann Cook <cook@example.org>\r\n"
                           "To: Bob Friend <friend@example.net>\r\n"
                           "Subject: Tea\r\n"
                           "Message-ID: <0123456789abcdef0123456789abcdef@example.org>\r\n"
                           "X-Origin: Message created by Nimbra mail system\r\n"
                           "\r\n"
                           "Water.\r\n"
                           ".\r\n"
                           "Boil.\r\n";

// A login is asked for whatever the security, so passing Security::None gives the forbidden
// combination that noPasswordWithoutTls needs.
mail::SmtpOptions secured(quint16 port, Security security, const QByteArray& password)
{
    mail::SmtpOptions options;
    options.port = port;
    options.security = security;
    options.login = true;
    options.userName = "ann";
    options.password = password;
    options.now = [] { return kSent; };
    options.uniquePart = [] { return QByteArray("0123456789abcdef0123456789abcdef"); };
    options.replyTimeout = std::chrono::seconds(20);
    return options;
}

} // namespace

class TestSecured : public QObject
{
    Q_OBJECT
private slots:
    // Must run before any send: the Date line in kStored is right only when local time is UTC.
    void initTestCase()
    {
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
        QVERIFY2(authority_.ok(), "the test certificates could not be made");
    }

    // Each row gives the mechanisms the server offers and the login line it should log, which
    // tells which one the sender picked. With "PLAIN,LOGIN" offered it is PLAIN; LOGIN is used
    // when it stands alone.
    void sendsOverTls_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QString>("mechanisms");
        QTest::addColumn<QByteArray>("logins");
        QTest::newRow("STARTTLS, PLAIN")
            << Mode::StartTls << "PLAIN,LOGIN" << QByteArray("PLAIN ann ok\n");
        QTest::newRow("STARTTLS, LOGIN")
            << Mode::StartTls << "LOGIN" << QByteArray("LOGIN ann ok\n");
        QTest::newRow("SSL/TLS, PLAIN") << Mode::Tls << "PLAIN" << QByteArray("PLAIN ann ok\n");
        QTest::newRow("SSL/TLS, LOGIN") << Mode::Tls << "LOGIN" << QByteArray("LOGIN ann ok\n");
    }
    void sendsOverTls()
    {
        QFETCH(Mode, mode);
        QFETCH(QString, mechanisms);
        QFETCH(QByteArray, logins);
        TlsTestServer server(authority_, mode, QStringLiteral("good"), mechanisms);
        QVERIFY(server.port() != 0);
        ScriptedDialogs dialogs;
        // The sender's setting follows the server's mode, since SSL/TLS encrypts from the first
        // byte while STARTTLS begins in the clear and then switches.
        const Security security = mode == Mode::Tls ? Security::Tls : Security::StartTls;
        QVERIFY(mail::SendMail(dialogs, "localhost", kFields,
                               secured(server.port(), security, "s3cret pass")));
        QCOMPARE(dialogs.messages(), QStringList());
        // Exactly one line is expected, so a second attempt or a fallback to another mechanism
        // would fail the test as well.
        QCOMPARE(server.logins(), logins);
        QCOMPARE(server.stored(1), kStored);
    }

    // Five failures for each of the two secured modes and one that only STARTTLS can have, eleven
    // rows in all. The certificate rows carry the right password, so the login cannot be what
    // fails.
    void refusals_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QString>("certificate");
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QString>("box");
        const QByteArray good = "s3cret pass";
        for (const Mode mode : {Mode::StartTls, Mode::Tls}) {
            const char* m = mode == Mode::Tls ? "SSL/TLS: " : "STARTTLS: ";
            QTest::addRow("%sanother name", m)
                << mode << "othername" << QByteArray("localhost") << good
                << "The mail server's certificate was issued for another name";
            QTest::addRow("%sexpired", m) << mode << "expired" << QByteArray("localhost") << good
                                          << "The mail server's certificate has expired";
            QTest::addRow("%suntrusted", m)
                << mode << "untrusted" << QByteArray("localhost") << good
                << "The mail server's certificate is not trusted";
            // Here the host is an address instead of a name. It has to be checked against the
            // certificate too, and a mismatch ends in the same box as a wrong name.
            QTest::addRow("%saddress not in the certificate", m)
                << mode << "othername" << QByteArray("127.0.0.1") << good
                << "The mail server's certificate was issued for another name";
            // The one case in this loop with a good certificate: the secure connection is made and
            // the login is reached, so the box carries the server's own reply on its second line.
            QTest::addRow("%srefused login", m)
                << mode << "good" << QByteArray("localhost") << QByteArray("wrong")
                << "The mail server refused the login:\n535 5.7.8 Authentication credentials "
                   "invalid";
        }
        // Kept out of the loop because SSL/TLS has no offer to miss.
        QTest::newRow("STARTTLS not offered")
            << Mode::Plain << "good" << QByteArray("localhost") << good
            << "The mail server does not offer a secure connection (STARTTLS)";
    }
    void refusals()
    {
        QFETCH(Mode, mode);
        QFETCH(QString, certificate);
        QFETCH(QByteArray, host);
        QFETCH(QByteArray, password);
        QFETCH(QString, box);
        TlsTestServer server(authority_, mode, certificate);
        QVERIFY(server.port() != 0);
        ScriptedDialogs dialogs;
        // Mode::Plain also falls to StartTls here, which makes the sender ask for STARTTLS from a
        // server that does not have it.
        const Security security = mode == Mode::Tls ? Security::Tls : Security::StartTls;
        QVERIFY(
            !mail::SendMail(dialogs, host, kFields, secured(server.port(), security, password)));
        // One box only: SendMail is called directly, without the second, general box that
        // mail::sendRecipe adds after a failure.
        QCOMPARE(dialogs.messages(), QStringList({QStringLiteral("Error: ") + box}));
        // Whatever the reason for the refusal, no message may have reached the server's store.
        QCOMPARE(server.count(), 0);
    }

    // A password never goes out in the clear: the sender refuses before it connects.
    void noPasswordWithoutTls()
    {
        // The server listens without TLS and could be reached, so an empty store is due to the
        // sender's refusal and not to a missing server.
        TlsTestServer server(authority_, Mode::Plain);
        ScriptedDialogs dialogs;
        QVERIFY(!mail::SendMail(dialogs, "localhost", kFields,
                                secured(server.port(), Security::None, "s3cret pass")));
        QCOMPARE(dialogs.messages(),
                 QStringList({"Error: A password is sent only over a secure connection: choose "
                              "STARTTLS or SSL/TLS"}));
        // With no login attempted, logins() gives this text here instead of an empty one.
        QCOMPARE(server.logins(), QByteArray("<unreadable>"));
        QCOMPARE(server.count(), 0);
    }

private:
    // Made once with the test object and shared by every server in this class; initTestCase checks
    // it before the other tests use it.
    TestAuthority authority_;
};

QTEST_MAIN(TestSecured)

#include "test_secured.moc"
