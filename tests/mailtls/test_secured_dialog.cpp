// The secured send as a person makes it in the mail dialog: the "Outgoing Mail Server" dialog,
// the password question, aiosmtpd storing the message, the settings file, and what a refused
// login shows. No keyring service is reachable here, so the password is asked at each send.

#include "MailTlsTests.h"
#include "TlsDialogFixture.h"
#include "TlsTestServer.h"

#include "mail/ServerSettingsDialog.h"
#include "platform/QtDialogs.h"

#include <QMessageBox>

#include <QtTest>

namespace {

using Mode = TlsTestServer::Mode;

} // namespace

class TestSecuredDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
        // No desktop session: no keyring service to be found.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        QVERIFY2(authority_.ok(), "the test certificates could not be made");
    }

    // The settings dialog: its fields, the usual port that follows the security unless the
    // user chose another, the password offered only with security.
    void settingsDialog()
    {
        TServerSettings d;
        QCOMPARE(d.windowTitle(), QStringLiteral("Outgoing Mail Server"));
        auto* port = d.findChild<QSpinBox*>(QStringLiteral("Port"));
        auto* security = d.findChild<QComboBox*>(QStringLiteral("Security"));
        auto* authentication = d.findChild<QComboBox*>(QStringLiteral("Authentication"));
        auto* user = d.findChild<QLineEdit*>(QStringLiteral("UserName"));
        QStringList labels;
        for (QLabel* label : d.findChildren<QLabel*>())
            labels << label->text();
        QCOMPARE(
            labels,
            QStringList({"&Port:", "Connection &security:", "&Authentication:", "&User name:"}));
        QStringList choices;
        for (int i = 0; i < security->count(); ++i)
            choices << security->itemText(i);
        QCOMPARE(choices, QStringList({"None", "STARTTLS", "SSL/TLS"}));
        QCOMPARE(port->value(), 25);
        QVERIFY(!authentication->isEnabled());
        QVERIFY(!user->isEnabled());

        security->setCurrentText(QStringLiteral("STARTTLS"));
        QCOMPARE(port->value(), 587);
        QVERIFY(authentication->isEnabled());
        authentication->setCurrentText(QStringLiteral("Password"));
        QVERIFY(user->isEnabled());
        security->setCurrentText(QStringLiteral("SSL/TLS"));
        QCOMPARE(port->value(), 465);
        port->setValue(2465);
        security->setCurrentText(QStringLiteral("STARTTLS"));
        QCOMPARE(port->value(), 2465); // the user's port stays
        typeText(user, QStringLiteral("ann\t@exa\nmple.org"));
        QCOMPARE(d.settings(), (mail::ServerSettings{2465, mail::Security::StartTls,
                                                     mail::Authentication::Password,
                                                     QStringLiteral("ann@example.org")}));
        // Back to no security: no password, and so no user name.
        security->setCurrentText(QStringLiteral("None"));
        QCOMPARE(authentication->currentText(), QStringLiteral("None"));
        QVERIFY(!authentication->isEnabled());
        QCOMPARE(d.settings(), (mail::ServerSettings{2465, mail::Security::None,
                                                     mail::Authentication::None, QString()}));
    }

    // STARTTLS and SSL/TLS with a login, chosen in the dialogs: the message stored byte for
    // byte, the settings kept beside mail.ini, the password in no file, and asked again at the
    // next send, as there is no keyring.
    void securedSend_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QString>("security");
        QTest::newRow("STARTTLS") << Mode::StartTls << "STARTTLS";
        QTest::newRow("SSL/TLS") << Mode::Tls << "SSL/TLS";
    }
    void securedSend()
    {
        QFETCH(Mode, mode);
        QFETCH(QString, security);
        TlsTestServer server(authority_, mode);
        QVERIFY(server.port() != 0);
        TlsDialogFixture f;
        f.fill(QStringLiteral("localhost"));
        f.chooseSettings(security, server.port(), true, QStringLiteral("ann"));
        QVERIFY(f.send({QStringLiteral("s3cret pass")}, true));
        QCOMPARE(f.dialogs.messages(), QStringList());
        QCOMPARE(f.prompts, QStringList({"Password of ann at localhost:"}));
        QCOMPARE(server.stored(1), kStoredRecipe);
        QCOMPARE(readBytes(f.dir.file(QStringLiteral("mailserver.ini"))),
                 QByteArray::number(server.port()) + "\r\n" + security.toLatin1() +
                     "\r\nPassword\r\nann\r\n");
        QCOMPARE(readBytes(f.dir.file(QStringLiteral("mail.ini"))),
                 QByteArray("localhost\r\ncook@example.org\r\nfriend@example.net\r\nAnn "
                            "Cook\r\nBob Friend\r\n"));
        QVERIFY(!foundInFiles(f.dir.path(), "s3cret pass"));

        // The settings come back with the dialog; with no keyring the password is asked again.
        f.dialog->show();
        QVERIFY(f.send({QStringLiteral("s3cret pass")}));
        QCOMPARE(f.prompts.size(), 2);
        QCOMPARE(server.stored(2), kStoredRecipe);
        QCOMPARE(server.logins(), QByteArray("PLAIN ann ok\nPLAIN ann ok\n"));
    }

    // A refused login shows the server's reply; nothing is stored or remembered, and the dialog
    // stays open for another try. Cancelling the question sends nothing and shows nothing.
    void refusedLogin()
    {
        TlsTestServer server(authority_, Mode::StartTls);
        TlsDialogFixture f;
        f.fill(QStringLiteral("localhost"));
        f.chooseSettings(QStringLiteral("STARTTLS"), server.port(), true, QStringLiteral("ann"));
        QVERIFY(!f.send({QStringLiteral("wrong")}));
        QCOMPARE(f.dialogs.messages(),
                 QStringList({"Error: The mail server refused the login:\n535 5.7.8 "
                              "Authentication credentials invalid",
                              kSendFailed}));
        QCOMPARE(server.count(), 0);
        QVERIFY(!QFile::exists(f.dir.file(QStringLiteral("mailserver.ini"))));
        QVERIFY(!QFile::exists(f.dir.file(QStringLiteral("mail.ini"))));
        QVERIFY(f.button(1)->isEnabled() && f.button(2)->isEnabled());

        f.dialogs.clear();
        QVERIFY(!f.send({})); // the question is cancelled
        QCOMPARE(f.prompts.size(), 2);
        QCOMPARE(f.dialogs.messages(), QStringList());
        QCOMPARE(server.logins(), QByteArray("PLAIN ann refused\n"));
        QVERIFY(f.button(1)->isEnabled() && f.button(2)->isEnabled());
    }

    // The server's words in the refused login's box: UTF-8 as its characters, plain text, with
    // a '?' for each control character or character that disguises the line.
    void refusedLoginShowsTheServersWords_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("shown");
        QTest::newRow("UTF-8") << QByteArray("535 5.7.8 Mot de passe refus\xC3\xA9 \xE2\x9C\x8B")
                               << QStringLiteral("535 5.7.8 Mot de passe refus\u00E9 \u270B");
        QTest::newRow("controls") << QByteArray("535 a\x1b[31mred\x07 \xC2\x85 \xE2\x80\xAEtxet")
                                  << QStringLiteral("535 a?[31mred? ? ?txet");
        QTest::newRow("not UTF-8")
            << QByteArray("535 refus\xE9 \xC3") << QStringLiteral("535 refus? ?");
    }
    void refusedLoginShowsTheServersWords()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, shown);
        TlsTestServer server(authority_, Mode::StartTls, QStringLiteral("good"),
                             QStringLiteral("PLAIN"), "ann", "s3cret pass", 0, reply);
        QVERIFY(server.port() != 0);
        TlsDialogFixture f;
        f.fill(QStringLiteral("localhost"));
        f.chooseSettings(QStringLiteral("STARTTLS"), server.port(), true, QStringLiteral("ann"));
        QVERIFY(!f.send({QStringLiteral("wrong")}));
        QCOMPARE(f.dialogs.messages(),
                 QStringList({"Error: The mail server refused the login:\n" + shown, kSendFailed}));
    }

    // A hand-edited mailserver.ini with a password login and no security: refused at once, the
    // password never asked for, nothing connected.
    void passwordInTheClearRefusedBeforeAsking()
    {
        TlsTestServer server(authority_, Mode::Plain);
        QVERIFY(server.port() != 0);
        TlsDialogFixture f;
        writeBytes(f.dir.file(QStringLiteral("mailserver.ini")),
                   QByteArray::number(server.port()) + "\r\nNone\r\nPassword\r\nann\r\n");
        f.dialog->hide();
        f.dialog->show();
        f.fill(QStringLiteral("localhost"));
        QVERIFY(!f.send({QStringLiteral("s3cret pass")}));
        QCOMPARE(f.prompts, QStringList());
        QCOMPARE(f.dialogs.messages(),
                 QStringList({"Error: A password is sent only over a secure connection: choose "
                              "STARTTLS or SSL/TLS",
                              kSendFailed}));
        QCOMPARE(server.count(), 0);
        QVERIFY(f.button(1)->isEnabled() && f.button(2)->isEnabled());
    }

    // A server's reply reaches the real box as the text it is, never read as markup.
    void replyShownAsText()
    {
        const QString text = QStringLiteral(
            "The mail server refused the login:\n535 <b>no</b> <img src=\"/etc/hostname\">");
        QString shown;
        Qt::TextFormat format = Qt::AutoText;
        whenModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (box) {
                shown = box->text();
                format = box->textFormat();
                box->button(QMessageBox::Ok)->click();
            }
        });
        platform::QtDialogs dialogs;
        dialogs.error(text);
        QCOMPARE(shown, text);
        QCOMPARE(format, Qt::PlainText);
    }

private:
    TestAuthority authority_;
};

QTEST_MAIN(TestSecuredDialog)

#include "test_secured_dialog.moc"
