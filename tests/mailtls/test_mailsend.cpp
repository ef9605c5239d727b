// The mail dialog's Send without the dialog (mail::sendRecipe): the form as one value, the
// password the keyring holds, what becomes of it when the server refuses or takes it, the boxes
// and the files.

#include "MailTlsTests.h"
#include "ScriptedDialogs.h"
#include "TestEnv.h"
#include "TlsDialogFixture.h"
#include "TlsTestServer.h"

#include "mail/MailSend.h"

#include <QtTest>

namespace {

using Mode = TlsTestServer::Mode;

// A keyring that holds what it is given and tells what was asked of it.
class FakeKeyring : public mail::Keyring
{
public:
    // The call is logged before the lookup, so a miss shows in calls too. An account with no entry
    // gives nullopt, which stays distinct from a kept password that is empty.
    std::optional<QString> password(const QString& account) override
    {
        calls << "password " + account;
        return kept.contains(account) ? std::optional<QString>(kept[account]) : std::nullopt;
    }
    // Storing cannot fail here: a second password for the same account replaces the first, and the
    // answer is true every time.
    bool remember(const QString& account, const QString& password) override
    {
        calls << "remember " + account;
        kept[account] = password;
        return true;
    }
    void forget(const QString& account) override
    {
        calls << "forget " + account;
        kept.remove(account);
    }
    QMap<QString, QString> kept;
    // The calls in the order they came, each with its account but without the password, so a test
    // can compare the whole sequence at once.
    QStringList calls;
};

// The directions hold a line with a lone dot, which in SMTP ends the message unless the sender
// doubles it. Comparing the stored message with kStoredRecipe shows that the text after it,
// "Pour.", still arrives.
const mail::MailSnapshot kRecipe = {.date = QStringLiteral("3 Feb 2001"),
                                    .name = QStringLiteral("Tea"),
                                    .ingredients = QStringLiteral("Water"),
                                    .directions = QStringLiteral("Boil.\r\n.\r\nPour."),
                                    .from = QStringLiteral("Gran")};

// The five addressing values are also what mail.ini must hold after a good send, one to a line in
// this order. The subject and the note are not kept there.
const mail::MailForm kForm = {.addressing = {.server = QStringLiteral("localhost"),
                                             .fromAddress = QStringLiteral("cook@example.org"),
                                             .toAddress = QStringLiteral("friend@example.net"),
                                             .fromName = QStringLiteral("Ann Cook"),
                                             .toName = QStringLiteral("Bob Friend")},
                              .subject = QStringLiteral("Recipe from Marjolet"),
                              .note = QString()};

// Only the port differs from one server to the next. The user name has to be the one the keyring
// account is built from, or the lookup would miss.
mail::SendSettings settingsFor(quint16 port)
{
    mail::SendSettings s;
    s.server = {.port = port,
                .security = mail::Security::StartTls,
                .authentication = mail::Authentication::Password,
                .userName = QStringLiteral("ann")};
    // The clock and the unique part are fixed because the stored message is compared byte for
    // byte, and both would otherwise change with every run.
    s.options.now = [] { return std::time_t(981191100); }; // 2001-02-03 09:05 UTC
    s.options.uniquePart = [] { return QByteArray("0123456789abcdef0123456789abcdef"); };
    s.options.replyTimeout = std::chrono::seconds(20);
    return s;
}

} // namespace

class TestMailSend : public QObject
{
    Q_OBJECT
private slots:
    // The time zone is set before any message is made, so that a date written in local time comes
    // out the same on every machine.
    void initTestCase()
    {
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
        QVERIFY2(authority_.ok(), "the test certificates could not be made");
    }

    // A password the keyring holds and the server refuses is forgotten, so that the next send
    // asks; one it takes is used as it is, and mail.ini and mailserver.ini are kept.
    void keyringPasswordRefusedThenTaken()
    {
        TlsTestServer server(authority_, Mode::StartTls);
        QVERIFY(server.port() != 0);
        TestProgramDir dir;
        ScriptedDialogs dialogs;
        FakeKeyring keyring;
        // The account is built from the same user, host and port as the form and the settings; any
        // difference would leave the kept password unfound.
        const QString account =
            mail::keyringAccount(QStringLiteral("ann"), QStringLiteral("localhost"), server.port());
        keyring.kept[account] = QStringLiteral("old pass");
        const mail::SendSettings settings = settingsFor(server.port());

        QVERIFY(!mail::sendRecipe(nullptr, dialogs, keyring, kForm, kRecipe, settings));
        // Two boxes in this order: first the reason with the server's reply, then the general
        // failure.
        QCOMPARE(dialogs.messages(),
                 QStringList({"Error: The mail server refused the login:\n535 5.7.8 "
                              "Authentication credentials invalid",
                              kSendFailed}));
        // One lookup, then the removal. There is no "remember", so the refused password is not put
        // back.
        QCOMPARE(keyring.calls, QStringList({"password " + account, "forget " + account}));
        // A failed send leaves no mail.ini, so its presence further down can only come from the
        // second send.
        QVERIFY(!QFile::exists(dir.file(QStringLiteral("mail.ini"))));

        // The boxes and keyring calls of the first send are dropped, but the server keeps its own
        // log, which is why the logins below list both attempts.
        dialogs.clear();
        keyring.calls.clear();
        keyring.kept[account] = QStringLiteral("s3cret pass");
        QVERIFY(mail::sendRecipe(nullptr, dialogs, keyring, kForm, kRecipe, settings));
        QCOMPARE(dialogs.messages(), QStringList());
        // A password that came from the keyring is neither stored again nor forgotten once the
        // server takes it.
        QCOMPARE(keyring.calls, QStringList({"password " + account}));
        // Messages count from 1, and the refused send stored none, so the first one belongs to the
        // second send.
        QCOMPARE(server.stored(1), kStoredRecipe);
        QCOMPARE(server.logins(), QByteArray("PLAIN ann refused\nPLAIN ann ok\n"));
        QCOMPARE(readBytes(dir.file(QStringLiteral("mail.ini"))),
                 QByteArray("localhost\r\ncook@example.org\r\nfriend@example.net\r\nAnn "
                            "Cook\r\nBob Friend\r\n"));
        // Port, security, authentication and user name, each on its own line; the password is not
        // among them.
        QCOMPARE(readBytes(dir.file(QStringLiteral("mailserver.ini"))),
                 QByteArray::number(server.port()) + "\r\nSTARTTLS\r\nPassword\r\nann\r\n");
    }

private:
    TestAuthority authority_;
};

// QTEST_MAIN supplies main(). The .moc file is included after it because a class with Q_OBJECT
// defined in a .cpp file needs its generated code in the same unit.
QTEST_MAIN(TestMailSend)
#include "test_mailsend.moc"
