// The send beside the user interface, on the plain dialogue of a server of our own: while the
// server keeps the send waiting the program goes on (its timers run, the window shows the step
// and the bytes that have gone), Cancel abandons the send before the end of data with the
// socket closed and nothing sent, and after the end of data the send completes whatever the
// user presses.

#include "MailTlsTests.h"
#include "ScriptedSmtpServer.h"
#include "TlsDialogFixture.h"

#include <QProgressBar>
#include <QtTest>

namespace {

const QByteArray kHelo = "HELO nimbra\r\n";
const QByteArray kMail = "MAIL FROM:<cook@example.org>\r\n";
const QByteArray kRcpt = "RCPT TO:<friend@example.net>\r\n";
const QByteArray kData = "DATA\r\n";

QByteArrayList goodScript()
{
    return {"220 ready\r\n",    "250 hello\r\n",       "250 sender ok\r\n", "250 recipient ok\r\n",
            "354 go ahead\r\n", "250 queued as 1\r\n", "221 bye\r\n"};
}

// What the window of a send under way shows.
struct SendingWindow
{
    QString step;
    int bar = -1;
    bool cancelEnabled = false;
};

SendingWindow look(QWidget* window)
{
    return {window->findChild<QLabel*>(QStringLiteral("Step"))->text(),
            window->findChild<QProgressBar*>(QStringLiteral("Progress"))->value(),
            window->findChild<QPushButton*>(QStringLiteral("Cancel"))->isEnabled()};
}

} // namespace

class TestBeside : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
    }

    void cancelBeforeTheEndOfData()
    {
        QByteArrayList script = goodScript().mid(0, 3);
        script << "|stall"; // no answer to RCPT TO
        ScriptedSmtpServer server(script);
        TlsDialogFixture f;
        f.fill(QStringLiteral("127.0.0.1"));
        f.chooseSettings(QStringLiteral("None"), server.port(), false, QString());
        const int descriptors = openDescriptors();
        SendingWindow seen;
        ModalWatch watch([&](QWidget* modal) {
            if (modal->objectName() != QLatin1String("sending"))
                return false;
            seen = look(modal);
            if (seen.step != QLatin1String("Sending the message..."))
                return false;
            QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("Cancel")),
                              Qt::LeftButton);
            return true;
        });
        QVERIFY(!f.send());
        QCOMPARE(seen.step, QStringLiteral("Sending the message..."));
        QVERIFY(seen.cancelEnabled);
        QCOMPARE(seen.bar, 0);
        QCOMPARE(f.dialogs.messages(), QStringList({kSendFailed}));
        QVERIFY(f.dialog->isVisible());
        QVERIFY(f.button(1)->isEnabled() && f.button(2)->isEnabled());
        QCOMPARE(openDescriptors(), descriptors); // the socket is closed
        server.wait();
        QCOMPARE(server.received(), kHelo + kMail + kRcpt);
        QVERIFY(!QFile::exists(f.dir.file(QStringLiteral("mail.ini"))));
    }

    void afterTheEndOfDataTheSendCompletes()
    {
        QByteArrayList script = goodScript();
        script[5] = "250 queued as 1\r\n|trickle"; // the reply takes its time
        ScriptedSmtpServer server(script);
        TlsDialogFixture f;
        f.fill(QStringLiteral("127.0.0.1"));
        f.chooseSettings(QStringLiteral("None"), server.port(), false, QString());
        SendingWindow seen;
        ModalWatch watch([&](QWidget* modal) {
            if (modal->objectName() != QLatin1String("sending"))
                return false;
            seen = look(modal);
            if (seen.step != QLatin1String("Waiting for the server..."))
                return false;
            QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("Cancel")),
                              Qt::LeftButton);
            QTest::keyClick(modal, Qt::Key_Escape);
            return true;
        });
        QVERIFY(f.send());
        QCOMPARE(seen.step, QStringLiteral("Waiting for the server..."));
        QVERIFY(!seen.cancelEnabled);
        QCOMPARE(seen.bar, 1000); // every byte of the message has gone
        QCOMPARE(f.dialogs.messages(), QStringList());
        server.wait();
        QVERIFY(
            server.received().startsWith(kHelo + kMail + kRcpt + kData + kStoredRecipe.left(30)));
        QVERIFY(server.received().contains("Pour.\r\n.\r\n"));
        QCOMPARE(readBytes(f.dir.file(QStringLiteral("mail.ini"))),
                 QByteArray("127.0.0.1\r\ncook@example.org\r\nfriend@example.net\r\nAnn "
                            "Cook\r\nBob Friend\r\n"));
    }
};

QTEST_MAIN(TestBeside)

#include "test_beside.moc"
