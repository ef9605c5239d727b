// The password in the desktop's keyring: a real Secret Service (gnome-keyring-daemon on a
// D-Bus session of the test's own, see keyring_session.sh). Remembered at the first send, used
// at the next without asking, found in no file of the program directory or the home folder;
// a kept password that the server refuses is forgotten and asked for again.

#include "TlsDialogFixture.h"
#include "TlsTestServer.h"

#include "mail/Keyring.h"

#include <QApplication>
#include <QtTest>

namespace {

using Mode = TlsTestServer::Mode;

} // namespace

class TestKeyring : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
        QVERIFY2(!qgetenv("DBUS_SESSION_BUS_ADDRESS").isEmpty(),
                 "run through keyring_session.sh under dbus-run-session");
        QVERIFY2(authority_.ok(), "the test certificates could not be made");
    }

    void rememberedPassword()
    {
        TlsTestServer server(authority_, Mode::StartTls);
        TlsDialogFixture f;
        f.fill(QStringLiteral("localhost"));
        f.chooseSettings(QStringLiteral("STARTTLS"), server.port(), true, QStringLiteral("ann"));
        QVERIFY(f.send({QStringLiteral("s3cret pass")}, true));
        QCOMPARE(f.dialogs.messages(), QStringList());
        QCOMPARE(f.prompts.size(), 1);

        // The next send takes the password from the keyring: a question would be cancelled and
        // the send would fail.
        f.dialog->show();
        QVERIFY(f.send());
        QCOMPARE(f.dialogs.messages(), QStringList());
        QCOMPARE(f.prompts.size(), 1);
        QCOMPARE(server.logins(), QByteArray("PLAIN ann ok\nPLAIN ann ok\n"));
        QCOMPARE(server.stored(2), kStoredRecipe);

        QVERIFY(!foundInFiles(f.dir.path(), "s3cret pass"));
        QVERIFY(!foundInFiles(QString::fromLocal8Bit(qgetenv("HOME")), "s3cret pass"));
        mail::DesktopKeyring keyring;
        QCOMPARE(keyring.password(mail::keyringAccount(QStringLiteral("ann"),
                                                       QStringLiteral("localhost"), server.port())),
                 std::optional<QString>(QStringLiteral("s3cret pass")));
    }

    void refusedPasswordIsForgotten()
    {
        TlsTestServer server(authority_, Mode::Tls);
        const QString account =
            mail::keyringAccount(QStringLiteral("ann"), QStringLiteral("localhost"), server.port());
        mail::DesktopKeyring keyring;
        QVERIFY(keyring.remember(account, QStringLiteral("an old password")));
        TlsDialogFixture f;
        f.fill(QStringLiteral("localhost"));
        f.chooseSettings(QStringLiteral("SSL/TLS"), server.port(), true, QStringLiteral("ann"));
        QVERIFY(!f.send());
        QCOMPARE(f.prompts.size(), 0);
        QCOMPARE(f.dialogs.messages(),
                 QStringList({"Error: The mail server refused the login:\n535 5.7.8 "
                              "Authentication credentials invalid",
                              "Error: Send was a failure, please double check your out-going "
                              "(SMTP) mail server or your internet connections."}));
        QCOMPARE(keyring.password(account), std::nullopt);

        f.dialogs.clear();
        QVERIFY(f.send({QStringLiteral("s3cret pass")}));
        QCOMPARE(f.prompts.size(), 1);
        QCOMPARE(f.dialogs.messages(), QStringList());
        QCOMPARE(server.logins(), QByteArray("PLAIN ann refused\nPLAIN ann ok\n"));
        QCOMPARE(server.count(), 1);
    }

private:
    TestAuthority authority_;
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestKeyring t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_keyring.moc"
