// The mail settings file through the mail dialog: what it remembers and reads back, how it is
// read, and what becomes of it when it cannot be written after a send.

#include "MailTests.h"
#include "Nobody.h"
#include "ScriptedSmtpServer.h"

#include "mail/MailIni.h"
#include "platform/IoError.h"
#include "platform/ProgramDir.h"

#include <QDir>
#include <QtTest>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace dialogtest;

class TestMailIni : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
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
        // A file that begins with the byte-order mark is UTF-8, under the same rules.
        QTest::newRow("UTF-8 behind the mark")
            << QByteArray("\xEF\xBB\xBF"
                          "smtp.example.org\r\n\xCE\xB1@example.gr\nx\r\n"
                          "\xCE\x95\xCE\xBB\xCE\xAD\xCE\xBD\xCE\xB7\r\n\xF0\x9F\x8D\xB0\r\n")
            << QStringList{"smtp.example.org", "\u03b1@example.gr", "x",
                           "\u0395\u03bb\u03ad\u03bd\u03b7", "\U0001F370"};
        QTest::newRow("the mark alone") << QByteArray("\xEF\xBB\xBF"
                                                      "")
                                        << QStringList{"", "", "", "", ""};
        QTest::newRow("the mark, then a tab and byte 26")
            << QByteArray("\xEF\xBB\xBF"
                          "a\tb\r\n\xC3\xA9\x1a\xFF\r\n")
            << QStringList{"ab", "\u00e9", "", "", ""};
        QTest::newRow("a mark further on is a character of Windows-1252")
            << QByteArray("a\r\n\xEF\xBB\xBF"
                          "\r\n")
            << QStringList{"a", "\u00ef\u00bb\u00bf", "", "", ""};
    }

    // Bytes behind the mark that are not well-formed UTF-8 are never taken as text with other
    // characters in their place: the system's error for them, the edits as they were.
    void invalidUtf8MailIni_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("a byte of Windows-1252") << QByteArray("\xEF\xBB\xBF"
                                                              "Ren\xE9"
                                                              "e\r\n");
        QTest::newRow("a stray continuation byte") << QByteArray("\xEF\xBB\xBF"
                                                                 "a\x80\r\n");
        QTest::newRow("an overlong form") << QByteArray("\xEF\xBB\xBF"
                                                        "\xC0\xAF\r\n");
        QTest::newRow("an encoded surrogate") << QByteArray("\xEF\xBB\xBF"
                                                            "\xED\xA0\x80\r\n");
        QTest::newRow("past U+10FFFF") << QByteArray("\xEF\xBB\xBF"
                                                     "\xF4\x90\x80\x80\r\n");
        QTest::newRow("cut short at the end") << QByteArray("\xEF\xBB\xBF"
                                                            "a\r\n\xCE");
    }
    void invalidUtf8MailIni()
    {
        QFETCH(QByteArray, file);
        DialogFixture f;
        f.setEdits(QStringLiteral("old"));
        writeBytes(f.dir.file(QStringLiteral("mail.ini")), file);
        f.dialogs.answer(platform::Answer::Ok);
        f.dialog->show();
        QCOMPARE(f.dialogs.messages(), QStringList({"Error: " + platform::systemText(EILSEQ)}));
        QVERIFY(f.dialog->isVisible());
        QCOMPARE(f.edits(), QStringList(5, QStringLiteral("old")));
    }

    // A first value whose Windows-1252 bytes would be the mark goes in UTF-8, so that it is not
    // read back as UTF-8 and changed.
    void markLikeValueReadsBack()
    {
        TestProgramDir dir;
        const QString ini = dir.file(QStringLiteral("mail.ini"));
        const mail::MailSettings settings{.server = QStringLiteral("\u00ef\u00bb\u00bfsmtp"),
                                          .toName = QStringLiteral("Ty")};
        QVERIFY(mail::writeMailIni(ini, settings));
        QCOMPARE(readBytes(ini), QByteArray("\xEF\xBB\xBF"
                                            "\xC3\xAF\xC2\xBB\xC2\xBFsmtp\r\n\r\n"
                                            "\r\n\r\nTy\r\n"));
        QCOMPARE(mail::readMailIni(ini), std::optional<mail::MailSettings>(settings));
    }

    // mail.ini follows the recipe file's rule: Windows-1252 when it holds the five values, UTF-8
    // behind the mark when one of them needs it, and back again.
    void mailIniIsWindows1252WhenItCan_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QByteArray>("file");
        const QStringList plain{"127.0.0.1", "me@example.org", "you@example.net", "Zo\u00eb \u20ac",
                                "Ty"};
        const QByteArray plainFile("127.0.0.1\r\nme@example.org\r\nyou@example.net\r\nZo\xeb "
                                   "\x80\r\nTy\r\n");
        QTest::newRow("Windows-1252") << plain << plainFile;
        QStringList greek = plain;
        greek[3] = QStringLiteral("\u0395\u03bb\u03ad\u03bd\u03b7 \u20ac");
        QTest::newRow("a Greek name")
            << greek
            << QByteArray("\xEF\xBB\xBF"
                          "127.0.0.1\r\nme@example.org\r\nyou@example.net\r\n"
                          "\xCE\x95\xCE\xBB\xCE\xAD\xCE\xBD\xCE\xB7 \xE2\x82\xAC\r\nTy\r\n");
        QStringList emoji = plain;
        emoji[4] = QStringLiteral("Ty \U0001F370");
        QTest::newRow("a character of four bytes")
            << emoji
            << QByteArray("\xEF\xBB\xBF"
                          "127.0.0.1\r\nme@example.org\r\nyou@example.net\r\n"
                          "Zo\xC3\xAB \xE2\x82\xAC\r\nTy \xF0\x9F\x8D\xB0\r\n");
    }
    void mailIniIsWindows1252WhenItCan()
    {
        QFETCH(QStringList, values);
        QFETCH(QByteArray, file);
        DialogFixture f;
        f.snapshot = pancakes();
        const QString ini = f.dir.file(QStringLiteral("mail.ini"));
        // First the other form, so that each row also shows the switch.
        const bool utf8 = file.startsWith("\xEF\xBB\xBF"
                                          "");
        writeBytes(ini, utf8 ? QByteArray("old\r\n")
                             : QByteArray("\xEF\xBB\xBF"
                                          "\xCE\xB1\r\n\r\n\r\n\r\n\r\n"));
        ScriptedSmtpServer server(goodScript());
        f.dialog->setSmtpOptionsForTesting(optionsFor(server.port()));
        f.dialog->show();
        for (int i = 0; i < 5; ++i)
            f.edit(i + 1)->setText(values[i]);
        QTest::mouseClick(f.button(1), Qt::LeftButton);
        server.wait();
        QCOMPARE(f.dialogs.messages(), QStringList());
        QCOMPARE(readBytes(ini), file);
        f.dialog->show();
        for (int i = 0; i < 5; ++i)
            QCOMPARE(f.edit(i + 1)->text(), values[i]);
    }
    void mailIniIsReadLikeTheViewSettings()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, edits);
        DialogFixture f;
        f.setEdits(QStringLiteral("old"));
        writeBytes(f.dir.file(QStringLiteral("mail.ini")), file);
        f.dialog->show();
        QCOMPARE(f.edits(), edits);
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
        f.setEdits(QStringLiteral("old"));
        f.dialog->show();
        done = true;
        if (writer.joinable())
            writer.join();
        QCOMPARE(f.edits(), edits);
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

QTEST_MAIN(TestMailIni)

#include "test_mailini.moc"
