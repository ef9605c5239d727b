// The mail dialog: its form, mail.ini, the keys that press nothing, and recipes e-mailed through
// it to a real SMTP server (Debian's aiosmtpd) on 127.0.0.1.

#include "MailTests.h"
#include "MessageCheck.h"
#include "Nobody.h"
#include "RealSmtpServer.h"
#include "ScriptedSmtpServer.h"

#include "mail/MailMessage.h"
#include "platform/Help.h"
#include "platform/ProgramDir.h"
#include "platform/ansi.h"

#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr std::time_t kSent = 981191100; // 2001-02-03 09:05 UTC

const QString kSmtpFailure = QStringLiteral("Error: Error SMTP Send Failure");
const QString kSendFailed = QStringLiteral(
    "Error: Send was a failure, please double check your out-going (SMTP) mail server or your "
    "internet connections.");

QByteArray decodeQuotedPrintable(const QByteArray& in)
{
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] != '=')
            out.append(in[i]);
        else if (in.mid(i + 1, 2) == "\r\n")
            i += 2;
        else {
            out.append(char(in.mid(i + 1, 2).toInt(nullptr, 16)));
            i += 2;
        }
    }
    return out;
}

mail::SmtpOptions optionsFor(quint16 port)
{
    mail::SmtpOptions options;
    options.port = port;
    options.now = [] { return kSent; };
    options.uniquePart = [] { return mailcheck::kUniquePart; };
    options.replyTimeout = std::chrono::seconds(20);
    return options;
}

QByteArrayList goodScript()
{
    return {"220 ready\r\n",    "250 hello\r\n",       "250 sender ok\r\n", "250 recipient ok\r\n",
            "354 go ahead\r\n", "250 queued as 1\r\n", "221 bye\r\n"};
}

} // namespace

class TestMailDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
    }

    void form()
    {
        DialogFixture f;
        Tmail& d = *f.dialog;
        QCOMPARE(d.objectName(), QStringLiteral("mail"));
        QCOMPARE(d.windowTitle(), QStringLiteral("E-mail a Recipe"));
        QCOMPARE(d.size(), QSize(427, 285));
        QVERIFY(!(d.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint |
                                     Qt::WindowContextHelpButtonHint)));
        QCOMPARE(platform::help::contextOf(&d), 1002);
        QCOMPARE(platform::help::fileOf(&d), f.dir.file(QStringLiteral("mjl.hlp")));
        const char* tips[] = {"Your out-going (SMTP) mail server name",
                              "Your e-mail address",
                              "Recipient's e-mail address",
                              "Your name",
                              "Recipient's name",
                              "Message's subject or topic"};
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(f.edit(i + 1)->toolTip(), QString::fromLatin1(tips[i]));
            // The server field leaves room for "Server Settings..." beside it.
            QCOMPARE(f.edit(i + 1)->size(), QSize(i == 0 ? 241 : 345, 21));
            QCOMPARE(f.edit(i + 1)->text(),
                     i == 5 ? QStringLiteral("Recipe from Marjolet") : QString());
        }
        QCOMPARE(f.memo()->toolTip(), QStringLiteral("Add a message to send besides the recipe"));
        QCOMPARE(f.memo()->size(), QSize(385, 89));
        QCOMPARE(f.button(1)->text(), QStringLiteral("Send E-mail"));
        QCOMPARE(f.button(2)->text(), QStringLiteral("Cancel E-mail"));
        QCOMPARE(f.button(1)->size(), QSize(203, 25));
        QCOMPARE(f.button(2)->size(), QSize(201, 25));
        QVERIFY(f.button(1)->x() < f.button(2)->x());
        QVERIFY(f.button(1)->y() > f.memo()->geometry().bottom());
        QVERIFY(d.rect().contains(f.button(2)->geometry()));
        QCOMPARE(f.button(3)->text(), QStringLiteral("Server &Settings..."));
        QCOMPARE(f.button(3)->y(), f.edit(1)->y() - 1);
        QVERIFY(f.button(3)->x() > f.edit(1)->geometry().right());
        QVERIFY(d.rect().contains(f.button(3)->geometry()));
        QStringList labels;
        for (const char* name :
             {"Label1", "Label2", "Label3", "Label4", "Label5", "Label6", "Label7"})
            labels << d.findChild<QLabel*>(name)->text();
        QCOMPARE(labels, QStringList({"Server:", "Your E-mail:", "Send To:", "From:", "To:",
                                      "Subject:", "Body:"}));
        // The one-line fields take nothing that would break mail.ini or the header.
        typeText(f.edit(4), QStringLiteral("Ann\nCo\u0151ok\r") + QChar(0) + QStringLiteral("!"));
        QCOMPARE(f.edit(4)->text(), QStringLiteral("AnnCook!"));
    }

    // Tab, escape and the other control characters, pasted or typed into the one-line fields,
    // are dropped there and never reach the server; the note keeps its tab.
    void controlCharactersStayOutOfTheFields()
    {
        DialogFixture f;
        f.snapshot = pancakes();
        ScriptedSmtpServer server(goodScript());
        f.dialog->setSmtpOptionsForTesting(optionsFor(server.port()));
        f.dialog->show();
        const QString dirty = QStringLiteral("\tSub\x01ject\x1b[31m\x7f\u0081!");
        const QString values[] = {"127.0.0.1", "cook@example.org", "friend@example.net", "Ann",
                                  "Bob",       "Subject"};
        for (int i = 0; i < 6; ++i) {
            f.edit(i + 1)->clear();
            QApplication::clipboard()->setText(values[i] + dirty);
            f.edit(i + 1)->paste();
            QCOMPARE(f.edit(i + 1)->text(), values[i] + QStringLiteral("Subject[31m!"));
            f.edit(i + 1)->setText(values[i]);
        }
        typeText(f.edit(6), QStringLiteral("\t\x1b!"));
        QCOMPARE(f.edit(6)->text(), QStringLiteral("Subject!"));
        f.memo()->setText(QStringLiteral("a\tb"));
        QTest::mouseClick(f.button(1), Qt::LeftButton);
        server.wait();
        QCOMPARE(f.dialogs.messages(), QStringList());
        const QByteArray received = server.received();
        QVERIFY(received.contains("\r\nSubject: Subject!\r\n"));
        QVERIFY(received.contains("\r\na\tb\r\nRecipe from Marjolet\r\n"));
    }

    // Neither button is the default or the cancel button.
    void enterAndEscapePressNothing()
    {
        DialogFixture f;
        QVERIFY(!f.button(1)->isDefault() && !f.button(1)->autoDefault());
        QVERIFY(!f.button(2)->isDefault() && !f.button(2)->autoDefault());
        f.fill(QStringLiteral("no-such-host.invalid"));
        int rounds = 0;
        whenModal([&](QWidget* modal) {
            for (QWidget* w : QList<QWidget*>{f.edit(1), f.edit(6), f.button(1), f.button(2)}) {
                w->setFocus();
                for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
                    QTest::keyClick(w, key);
                    if (modal->isVisible())
                        ++rounds;
                }
            }
            f.button(2)->click();
        });
        const int result = f.dialog->exec();
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(rounds, 12);
        QCOMPARE(f.dialogs.shown.size(), 0); // nothing was sent: no box
        QVERIFY(f.dialogs.unexpected.isEmpty());
    }

    // A plain 7-bit recipe reaches a real server byte for byte as composed, and mail.ini then
    // holds the five values.
    void plainRecipeArrivesAsComposed()
    {
        RealSmtpServer server;
        QVERIFY2(server.port() != 0, "aiosmtpd did not start");
        DialogFixture f;
        f.snapshot = {.date = "3 Feb 2001",
                      .name = "Pancakes",
                      .ingredients = "2 eggs\r\n.5 l milk\r\n.",
                      .directions = "Mix.\r\n.\r\n..twice\r\nFry.",
                      .from = "Grandma"};
        f.dialog->setSmtpOptionsForTesting(optionsFor(server.port()));
        f.dialog->show();
        f.fill(QStringLiteral("127.0.0.1"), QStringLiteral("ann@example.org"),
               QStringLiteral("bob@example.net"), QStringLiteral("Smith, Ann"),
               QStringLiteral("Bob"));
        f.memo()->setText(QStringLiteral("Try this one.\r\n.Really."));
        QTest::mouseClick(f.button(1), Qt::LeftButton);
        QCOMPARE(f.dialogs.messages(), QStringList());
        QVERIFY(!f.dialog->isVisible());
        QCOMPARE(server.count(), 1);
        QCOMPARE(server.envelope(1), QByteArray("ann@example.org\nbob@example.net\n"));
        QCOMPARE(server.stored(1), QByteArray("Date: 3 Feb 2001 09:05 +0000\r\n"
                                              "From: \"Smith, Ann\" <ann@example.org>\r\n"
                                              "To: Bob <bob@example.net>\r\n"
                                              "Subject: Recipe from Marjolet\r\n"
                                              "Message-ID: <0123456789abcdef0123456789abcdef"
                                              "@example.org>\r\n"
                                              "X-Origin: Message created by Nimbra mail system\r\n"
                                              "\r\n"
                                              "Try this one.\r\n"
                                              ".Really.\r\n"
                                              "Recipe from Marjolet\r\n"
                                              "Pancakes (3 Feb 2001) from Grandma\r\n"
                                              "Ingredients:\r\n"
                                              "2 eggs\r\n"
                                              ".5 l milk\r\n"
                                              ".\r\n"
                                              "Directions:\r\n"
                                              "Mix.\r\n"
                                              ".\r\n"
                                              "..twice\r\n"
                                              "Fry.\r\n"));
        QCOMPARE(readBytes(f.dir.file(QStringLiteral("mail.ini"))),
                 QByteArray("127.0.0.1\r\nann@example.org\r\nbob@example.net\r\nSmith, "
                            "Ann\r\nBob\r\n"));
    }

    // Accented letters arrive as quoted-printable windows-1252 text that decodes to the
    // composed text, the three MIME lines in the header.
    void accentedRecipeArrivesQuotedPrintable()
    {
        RealSmtpServer server;
        QVERIFY2(server.port() != 0, "aiosmtpd did not start");
        DialogFixture f;
        f.snapshot = {.date = QStringLiteral("f\u00e9vrier"),
                      .name = QStringLiteral("Cr\u00e8me br\u00fbl\u00e9e"),
                      .ingredients = QStringLiteral("4 \u0153ufs\r\n.sucre = 80 g"),
                      .directions =
                          QStringLiteral("Cuire \u00e0 150 \u00b0C.\r\n.\r\n") + QString(1200, 'z'),
                      .from = QStringLiteral("Ren\u00e9e")};
        f.dialog->setSmtpOptionsForTesting(optionsFor(server.port()));
        f.dialog->show();
        f.fill(QStringLiteral("127.0.0.1"), QStringLiteral("ann@example.org"),
               QStringLiteral("bob@example.net"), QStringLiteral("Ren\u00e9 Dupont"),
               QStringLiteral("Bob"));
        f.edit(6)->clear();
        typeText(f.edit(6), QStringLiteral("Cr\u00e8me br\u00fbl\u00e9e \u20ac"));
        f.memo()->setText(QStringLiteral("Bon app\u00e9tit !"));
        QTest::mouseClick(f.button(1), Qt::LeftButton);
        QCOMPARE(f.dialogs.messages(), QStringList());
        QCOMPARE(server.count(), 1);

        const QByteArray stored = server.stored(1);
        const qsizetype end = stored.indexOf("\r\n\r\n");
        QVERIFY(end > 0);
        QCOMPARE(stored.left(end + 4),
                 QByteArray("Date: 3 Feb 2001 09:05 +0000\r\n"
                            "From: =?windows-1252?Q?Ren=E9_Dupont?= <ann@example.org>\r\n"
                            "To: Bob <bob@example.net>\r\n"
                            "Subject: =?windows-1252?Q?Cr=E8me_br=FBl=E9e_=80?=\r\n"
                            "Message-ID: <0123456789abcdef0123456789abcdef@example.org>\r\n"
                            "X-Origin: Message created by Nimbra mail system\r\n"
                            "MIME-Version: 1.0\r\n"
                            "Content-Type: text/plain; charset=windows-1252\r\n"
                            "Content-Transfer-Encoding: quoted-printable\r\n"
                            "\r\n"));
        QByteArray body = stored.mid(end + 4);
        QVERIFY(body.endsWith("\r\n"));
        body.chop(2); // the line break that belongs to the end of data
        for (const QByteArray& line : body.split('\n'))
            QVERIFY(line.size() <= 77);
        const QString composed =
            mail::recipeMessageText(QStringLiteral("Bon app\u00e9tit !"), f.snapshot);
        QCOMPARE(decodeQuotedPrintable(body), platform::ansi::encode(composed));
        QVERIFY(composed.contains(QStringLiteral("\r\n.\r\n")));
        QCOMPARE(readBytes(f.dir.file(QStringLiteral("mail.ini"))),
                 QByteArray("127.0.0.1\r\nann@example.org\r\nbob@example.net\r\nRen\xe9 "
                            "Dupont\r\nBob\r\n"));
    }

    // The values of the last successful send come back on the next showing and after a
    // restart; a failed send, then Cancel, does not change them, while the subject and the note
    // keep what was typed.
    void mailIniRemembersTheLastSuccessfulSend()
    {
        DialogFixture f;
        f.snapshot = pancakes();
        {
            ScriptedSmtpServer server(goodScript());
            f.dialog->setSmtpOptionsForTesting(optionsFor(server.port()));
            f.dialog->show();
            QCOMPARE(f.edit(1)->text(), QString()); // first use: no mail.ini
            f.fill(QStringLiteral("127.0.0.1"), QStringLiteral("me@example.org"),
                   QStringLiteral("you@example.net"), QStringLiteral("Zo\u00e9"),
                   QStringLiteral("Ty"));
            QTest::mouseClick(f.button(1), Qt::LeftButton);
            QVERIFY(!f.dialog->isVisible());
        }
        const QByteArray saved(
            "127.0.0.1\r\nme@example.org\r\nyou@example.net\r\nZo\xe9\r\nTy\r\n");
        QCOMPARE(readBytes(f.dir.file(QStringLiteral("mail.ini"))), saved);

        // A failed send to another server: nothing stored.
        f.dialog->show();
        QCOMPARE(f.edit(4)->text(), QStringLiteral("Zo\u00e9"));
        f.fill(QStringLiteral("127.0.0.1"), QStringLiteral("other@example.org"),
               QStringLiteral("x@example.net"), QStringLiteral("X"), QStringLiteral("Y"));
        f.edit(6)->clear();
        typeText(f.edit(6), QStringLiteral("Try again"));
        f.memo()->setText(QStringLiteral("note"));
        f.dialog->setSmtpOptionsForTesting(optionsFor(closedLoopbackPort()));
        f.dialogs.answer(platform::Answer::Ok);
        f.dialogs.answer(platform::Answer::Ok);
        QTest::mouseClick(f.button(1), Qt::LeftButton);
        QCOMPARE(f.dialogs.messages().last(), kSendFailed);
        QVERIFY(f.dialog->isVisible());
        QCOMPARE(f.edit(2)->text(), QStringLiteral("other@example.org")); // kept for another try
        QCOMPARE(readBytes(f.dir.file(QStringLiteral("mail.ini"))), saved);
        QTest::mouseClick(f.button(2), Qt::LeftButton);
        QVERIFY(!f.dialog->isVisible());

        f.dialog->show();
        QCOMPARE(f.edit(1)->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(f.edit(2)->text(), QStringLiteral("me@example.org"));
        QCOMPARE(f.edit(3)->text(), QStringLiteral("you@example.net"));
        QCOMPARE(f.edit(4)->text(), QStringLiteral("Zo\u00e9"));
        QCOMPARE(f.edit(5)->text(), QStringLiteral("Ty"));
        QCOMPARE(f.edit(6)->text(), QStringLiteral("Try again"));
        QCOMPARE(f.memo()->text(), QStringLiteral("note"));
        f.dialog->hide();

        // A restart: a new dialog reads the file.
        f.dialog = std::make_unique<Tmail>(f.dialogs, f.snapshot);
        f.dialog->show();
        QCOMPARE(f.edit(3)->text(), QStringLiteral("you@example.net"));
        QCOMPARE(f.edit(4)->text(), QStringLiteral("Zo\u00e9"));
        QCOMPARE(f.edit(6)->text(), QStringLiteral("Recipe from Marjolet"));
        QVERIFY(f.dialogs.unexpected.isEmpty());
    }

    void mailIniIsReadLikeTheViewSettings_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("edits");
        QTest::newRow("two lines") << QByteArray("smtp.example.org\r\nme@example.org\r\n")
                                   << QStringList{"smtp.example.org", "me@example.org", "", "", ""};
        QTest::newRow("LF lines, last unended")
            << QByteArray("a\nb\nc\nd\ne") << QStringList{"a", "b", "c", "d", "e"};
        QTest::newRow("byte 26 ends the file")
            << QByteArray("a\r\nb\x1a\r\nc\r\nd\r\ne\r\n") << QStringList{"a", "b", "", "", ""};
        QTest::newRow("more than five lines")
            << QByteArray("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n") << QStringList{"1", "2", "3", "4", "5"};
        QTest::newRow("a lone CR and a NUL do not reach the fields")
            << QByteArray("a\rb\r\nc") + QByteArray(1, '\0') + "d\r\n"
            << QStringList{"ab", "cd", "", "", ""};
        QTest::newRow("control characters do not reach the fields")
            << QByteArray("a\tb\x1b[31m\x7f\r\n\x81x\r\n")
            << QStringList{"ab[31m", "x", "", "", ""};
        QTest::newRow("windows-1252")
            << QByteArray("\x80\r\n\xe9\r\n") << QStringList{"\u20ac", "\u00e9", "", "", ""};
        QTest::newRow("empty file") << QByteArray() << QStringList{"", "", "", "", ""};
    }
    void mailIniIsReadLikeTheViewSettings()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, edits);
        DialogFixture f;
        for (int i = 1; i <= 5; ++i)
            f.edit(i)->setText(QStringLiteral("old"));
        writeBytes(f.dir.file(QStringLiteral("mail.ini")), file);
        f.dialog->show();
        QStringList shown;
        for (int i = 1; i <= 5; ++i)
            shown << f.edit(i)->text();
        QCOMPARE(shown, edits);
        QVERIFY(f.dialogs.shown.isEmpty());
    }

    void missingMailIniLeavesTheEdits()
    {
        DialogFixture f;
        f.edit(1)->setText(QStringLiteral("kept"));
        f.dialog->show();
        QCOMPARE(f.edit(1)->text(), QStringLiteral("kept"));
        QVERIFY(f.dialogs.shown.isEmpty());
    }

    // Only a regular file is read, and only its first 64 KiB. A named pipe is passed by at
    // once: a writer stands ready on it the whole time, so a dialog that waited on the pipe
    // would read the writer's line instead.
    void mailIniThatIsNoPlainFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("edits");
        const QStringList old{"old", "old", "old", "old", "old"};
        QTest::newRow("a named pipe") << "pipe" << old;
        QTest::newRow("a folder") << "folder" << old;
        QTest::newRow("1 MB, one long line")
            << "long" << QStringList{"smtp.example.org", QString(65536 - 18, 'x'), "", "", ""};
    }
    void mailIniThatIsNoPlainFile()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, edits);
        DialogFixture f;
        const QByteArray ini = QFile::encodeName(f.dir.file(QStringLiteral("mail.ini")));
        std::atomic<bool> done = false;
        std::thread writer;
        if (kind == "pipe") {
            QVERIFY(::mkfifo(ini.constData(), 0644) == 0);
            writer = std::thread([&] {
                sigset_t pipe;
                sigemptyset(&pipe);
                sigaddset(&pipe, SIGPIPE);
                pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
                while (!done) {
                    // Succeeds only while someone has the pipe open for reading.
                    const int fd = ::open(ini.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                    if (fd >= 0) {
                        (void)!::write(fd, "hung\r\n", 6);
                        ::close(fd);
                    }
                    std::this_thread::yield();
                }
            });
        } else if (kind == "folder") {
            QVERIFY(QDir().mkdir(QString::fromLocal8Bit(ini)));
        } else {
            writeBytes(QString::fromLocal8Bit(ini),
                       "smtp.example.org\r\n" + QByteArray(1 << 20, 'x') + "\r\nthird\r\n");
        }
        for (int i = 1; i <= 5; ++i)
            f.edit(i)->setText(QStringLiteral("old"));
        f.dialog->show();
        done = true;
        if (writer.joinable())
            writer.join();
        QStringList shown;
        for (int i = 1; i <= 5; ++i)
            shown << f.edit(i)->text();
        QCOMPARE(shown, edits);
        QVERIFY(f.dialogs.shown.isEmpty());
    }

    // The message has gone, but mail.ini cannot be created: the box, the old file untouched,
    // the dialog closes.
    void unsavableMailIni()
    {
        DialogFixture f;
        const QString folder = f.dir.file(QStringLiteral("readonly"));
        const QByteArray old("old.example.org\r\n\r\n\r\n\r\n\r\n");
        ReadOnlyDir readOnly(folder,
                             [&] { writeBytes(folder + QStringLiteral("/mail.ini"), old); });
        if (!readOnly.ok())
            QFAIL(qPrintable(readOnly.why()));
        platform::setProgramDirForTesting(folder);
        f.snapshot = pancakes();
        ScriptedSmtpServer server(goodScript());
        f.dialog->setSmtpOptionsForTesting(optionsFor(server.port()));
        f.dialog->show();
        QCOMPARE(f.edit(1)->text(), QStringLiteral("old.example.org"));
        f.fill(QStringLiteral("127.0.0.1"));
        f.dialogs.answer(platform::Answer::Ok);
        QTest::mouseClick(f.button(1), Qt::LeftButton);
        server.wait();
        QCOMPARE(f.dialogs.messages(),
                 QStringList({"Error: Send was successful but we are unable to save your e-mail "
                              "information."}));
        QVERIFY(!f.dialog->isVisible());
        QVERIFY(server.received().endsWith("QUIT\r\n"));
        QCOMPARE(readBytes(folder + QStringLiteral("/mail.ini")), old);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList({"mail.ini"}));
        platform::setProgramDirForTesting(f.dir.path());
    }

    // A write-protected mail.ini in a folder the user may write in is not replaced after a
    // send: the box, the file as it was, the dialog closed. Run as uid 65534 when the tests run
    // as root (whom the bits do not bind), and once as root with no write bit at all.
    void writeProtectedMailIniStays_data()
    {
        QTest::addColumn<bool>("asNobody");
        QTest::newRow("mode 0444, its owner sending") << true;
        QTest::newRow("mode 0444, root sending") << false;
    }
    void writeProtectedMailIniStays()
    {
        QFETCH(bool, asNobody);
        DialogFixture f;
        const QString ini = f.dir.file(QStringLiteral("mail.ini"));
        const QByteArray old("old.example.org\r\n\r\n\r\n\r\n\r\n");
        writeBytes(ini, old);
        setMode(ini, 0444);
        std::optional<AsNobody> nobody;
        if (asNobody) {
            setOwner(f.dir.path(), 65534);
            setOwner(ini, 65534);
            setMode(f.dir.path(), 0755);
            nobody.emplace();
            QVERIFY(nobody->ok());
        } else if (!runningAsRoot()) {
            QSKIP("only root writes a file whatever its bits say");
        }
        f.snapshot = pancakes();
        ScriptedSmtpServer server(goodScript());
        f.dialog->setSmtpOptionsForTesting(optionsFor(server.port()));
        f.dialog->show();
        f.fill(QStringLiteral("127.0.0.1"));
        f.dialogs.answer(platform::Answer::Ok);
        QTest::mouseClick(f.button(1), Qt::LeftButton);
        server.wait();
        nobody.reset();
        QCOMPARE(f.dialogs.messages(),
                 QStringList({"Error: Send was successful but we are unable to save your e-mail "
                              "information."}));
        QVERIFY(!f.dialog->isVisible());
        QVERIFY(server.received().endsWith("QUIT\r\n"));
        QCOMPARE(readBytes(ini), old);
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"mail.ini"}));
    }

    // The message has gone, but writing mail.ini fails on a full device: the same box, the old
    // file untouched, and the dialog closes rather than inviting a second send.
    void mailIniOnAFullDevice()
    {
        DialogFixture f;
        const QString folder = f.dir.file(QStringLiteral("full"));
        FullDir full(folder, 4096);
        if (!full.ok())
            QFAIL(qPrintable(full.why()));
        const QByteArray old("old.example.org\r\n\r\n\r\n\r\n\r\n");
        writeBytes(folder + QStringLiteral("/mail.ini"), old);
        platform::setProgramDirForTesting(folder);
        f.snapshot = pancakes();
        ScriptedSmtpServer server(goodScript());
        f.dialog->setSmtpOptionsForTesting(optionsFor(server.port()));
        f.dialog->show();
        f.fill(QStringLiteral("127.0.0.1"));
        f.edit(4)->setText(QString(5000, QLatin1Char('n'))); // more than the device takes
        f.dialogs.answer(platform::Answer::Ok);
        QTest::mouseClick(f.button(1), Qt::LeftButton);
        server.wait();
        platform::setProgramDirForTesting(f.dir.path());
        QCOMPARE(f.dialogs.messages(),
                 QStringList({"Error: Send was successful but we are unable to save your e-mail "
                              "information."}));
        QVERIFY(!f.dialog->isVisible());
        QVERIFY(server.received().endsWith("QUIT\r\n"));
        QCOMPARE(readBytes(folder + QStringLiteral("/mail.ini")), old);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({"mail.ini"}));
    }
};

int runDialogTests(int argc, char** argv)
{
    TestMailDialog t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_dialog.moc"
