// The mail dialog: its form, the keys that press nothing, what its fields take, and recipes
// e-mailed through it to a real SMTP server (Debian's aiosmtpd) on 127.0.0.1.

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
#include <QJsonObject>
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

using namespace dialogtest;

// Turns each =XX into the byte it names, so "Ren=E9" ends in the byte E9, and drops a "=" at a
// line's end together with its line break, so "a=\r\nb" gives "ab". It expects well-formed input:
// an escape that is not hex would give a zero byte.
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

} // namespace

// Each test builds its own dialog fixture, and a server of its own where it sends, so no field,
// mail.ini or stored message carries over. The options from optionsFor have to be set before Send
// is pressed: they lead the dialog to the server's port and fix the date and the Message-ID,
// without which the headers could not be compared byte for byte.
class TestMailDialog : public QObject
{
    Q_OBJECT
private slots:
    // The Date header is expected to read 09:05 +0000, which depends on the local time zone. The C
    // library takes up the changed variable at tzset.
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
        // None of these hints may be set, so the title bar asks for no close, minimize, maximize
        // or help button.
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
        // The array counts from 0 and the field names from 1, so tips[0] belongs to Edit1. Of the
        // six fields just the last one, the subject, starts with text in it.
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
        // These checks hold the order of the parts and that they fit inside the dialog, not their
        // exact positions.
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
        // The one-line fields take every language, and nothing that would break mail.ini or the
        // header; so does the note, line breaks and tabs included.
        typeText(f.edit(4), QStringLiteral("Ann\nCo\u0151ok\r") + QChar(0) +
                                QStringLiteral("! \u0395\u03bb\u03ad\u03bd\u03b7 \U0001F370"));
        // The two line break characters and the zero character go without leaving a space, so
        // "Ann" and "Co" run together. The last character needs two UTF-16 units, and both have to
        // stay.
        QCOMPARE(f.edit(4)->text(),
                 QStringLiteral("AnnCo\u0151ok! \u0395\u03bb\u03ad\u03bd\u03b7 \U0001F370"));
        typeText(f.memo(),
                 QStringLiteral("\u041f\u0435\u043b\u044c\u043c\u0435\u043d\u0438\t\u0142"));
        QCOMPARE(f.memo()->text(),
                 QStringLiteral("\u041f\u0435\u043b\u044c\u043c\u0435\u043d\u0438\t\u0142"));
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
        // Holds a tab, U+0001, an escape, a delete and U+0081, one from the upper control range.
        // Of the escape sequence just the escape character itself is a control character, so
        // "[31m" is expected to stay as plain text.
        const QString dirty = QStringLiteral("\tSub\x01ject\x1b[31m\x7f\u0081!");
        const QString values[] = {"127.0.0.1", "cook@example.org", "friend@example.net", "Ann",
                                  "Bob",       "Subject"};
        for (int i = 0; i < 6; ++i) {
            // The subject field starts with proposed text, which would otherwise stand before the
            // pasted value.
            f.edit(i + 1)->clear();
            QApplication::clipboard()->setText(values[i] + dirty);
            f.edit(i + 1)->paste();
            QCOMPARE(f.edit(i + 1)->text(), values[i] + QStringLiteral("Subject[31m!"));
            // Puts the bare value back, since the server name and the addresses with the pasted
            // tail could not be used for the sending below.
            f.edit(i + 1)->setText(values[i]);
        }
        // Typed keys reach the field by another way than a paste, so they are tried apart. The
        // text set last was "Subject", with the cursor at its end, and just the "!" may be added.
        typeText(f.edit(6), QStringLiteral("\t\x1b!"));
        QCOMPARE(f.edit(6)->text(), QStringLiteral("Subject!"));
        f.memo()->setText(QStringLiteral("a\tb"));
        QTest::mouseClick(f.button(1), Qt::LeftButton);
        // The server's thread has ended after this, so received() holds the complete conversation.
        server.wait();
        QCOMPARE(f.dialogs.messages(), QStringList());
        const QByteArray received = server.received();
        QVERIFY(received.contains("\r\nSubject: Subject!\r\n"));
        // The note comes first in the body and the recipe's heading follows on the next line. The
        // tab arrives as itself, not as an escape.
        QVERIFY(received.contains("\r\na\tb\r\nRecipe from Marjolet\r\n"));
    }

    // Neither button is the default or the cancel button.
    void enterAndEscapePressNothing()
    {
        DialogFixture f;
        QVERIFY(!f.button(1)->isDefault() && !f.button(1)->autoDefault());
        QVERIFY(!f.button(2)->isDefault() && !f.button(2)->autoDefault());
        // Names under .invalid do not resolve, so a key that did press Send would end in a failure
        // box, which the checks at the end would notice, and not in a sent message.
        f.fill(QStringLiteral("no-such-host.invalid"));
        int rounds = 0;
        // Has to be set up before exec, which does not return until the dialog closes.
        whenModal([&](QWidget* modal) {
            for (QWidget* w : QList<QWidget*>{f.edit(1), f.edit(6), f.button(1), f.button(2)}) {
                w->setFocus();
                for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
                    QTest::keyClick(w, key);
                    // Counts just the keys that leave the dialog open: four widgets with three
                    // keys each make 12. A key that closed it would leave the count short.
                    if (modal->isVisible())
                        ++rounds;
                }
            }
            // Ends exec below, and gives it the Rejected result.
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
        // The lines that begin with a period are the point of this sample. SMTP ends a message at
        // a line with a lone period, so the sender has to double a leading one and the server
        // takes the extra one off again: "..twice" travels as "...twice" and is stored as
        // "..twice".
        f.snapshot = {.date = "3 Feb 2001",
                      .name = "Pancakes",
                      .ingredients = "2 eggs\r\n.5 l milk\r\n.",
                      .directions = "Mix.\r\n.\r\n..twice\r\nFry.",
                      .from = "Grandma"};
        f.dialog->setSmtpOptionsForTesting(optionsFor(server.port()));
        f.dialog->show();
        // The comma in the sender's name forces quotes around it in the From header, because a
        // bare comma separates addresses there. In mail.ini the name stands without quotes.
        f.fill(QStringLiteral("127.0.0.1"), QStringLiteral("ann@example.org"),
               QStringLiteral("bob@example.net"), QStringLiteral("Smith, Ann"),
               QStringLiteral("Bob"));
        f.memo()->setText(QStringLiteral("Try this one.\r\n.Really."));
        QTest::mouseClick(f.button(1), Qt::LeftButton);
        QCOMPARE(f.dialogs.messages(), QStringList());
        QVERIFY(!f.dialog->isVisible());
        QCOMPARE(server.count(), 1);
        QCOMPARE(server.envelope(1), QByteArray("ann@example.org\nbob@example.net\n"));
        // The whole text is written out here instead of being built with recipeMessageText, so
        // this test also holds the wording and order of the composed recipe.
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
        // The values stand one to a line in the order of Edit1 to Edit5. The subject and the note
        // are not kept.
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
        // The euro sign is the byte 80 in windows-1252, which is why the header below ends in
        // "=80", with "_" standing for the space before it.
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
        // Quoted-printable allows 76 characters to a line. Splitting at the line feed leaves the
        // carriage return on each line, which makes 77.
        for (const QByteArray& line : body.split('\n'))
            QVERIFY(line.size() <= 77);
        // Built with the program's own function, so the comparison tests the encoding and the
        // transport, not the wording.
        const QString composed =
            mail::recipeMessageText(QStringLiteral("Bon app\u00e9tit !"), f.snapshot);
        QCOMPARE(decodeQuotedPrintable(body), platform::ansi::encode(composed));
        // Makes sure that the sample really contains a line with a lone period; otherwise the
        // comparison above would say nothing about that case.
        QVERIFY(composed.contains(QStringLiteral("\r\n.\r\n")));
        // The file is in windows-1252 as well: the last letter of the first name is the single
        // byte E9.
        QCOMPARE(readBytes(f.dir.file(QStringLiteral("mail.ini"))),
                 QByteArray("127.0.0.1\r\nann@example.org\r\nbob@example.net\r\nRen\xe9 "
                            "Dupont\r\nBob\r\n"));
    }

    // A Greek recipe, which Windows-1252 cannot hold, goes out in UTF-8: quoted-printable, the
    // names and the subject as encoded words, and Python's own mail reader decodes every value
    // exactly. A long subject keeps each of its characters whole within one word.
    void greekRecipeArrivesInUtf8()
    {
        RealSmtpServer server;
        QVERIFY2(server.port() != 0, "aiosmtpd did not start");
        DialogFixture f;
        f.snapshot = {
            .date = QStringLiteral("3 \u03a6\u03b5\u03b2 2001"),
            .name = QStringLiteral("\u039c\u03bf\u03c5\u03c3\u03b1\u03ba\u03ac\u03c2"),
            .ingredients = QStringLiteral("2 \u03bc\u03b5\u03bb\u03b9\u03c4\u03b6\u03ac"
                                          "\u03bd\u03b5\u03c2\r\n.5 \u03ba\u03b9\u03bb\u03cc"),
            .directions = QStringLiteral("\u03a8\u03ae\u03bd\u03bf\u03c5\u03bc\u03b5.\r\n."
                                         "\r\n\u039a\u03b1\u03bb\u03ae "
                                         "\u03cc\u03c1\u03b5\u03be\u03b7 = 100%!") +
                          QString(30, QChar(0x03c9)),
            .from = QStringLiteral("\u0393\u03b9\u03b1\u03b3\u03b9\u03ac")};
        // The comma would call for quotes in a plain name; in an encoded word it must come back as
        // part of the name.
        const QString fromName = QStringLiteral("\u0395\u03bb\u03ad\u03bd\u03b7, "
                                                "\u03b7 \u03bc\u03b1\u03b3\u03b5\u03af\u03c1"
                                                "\u03b9\u03c3\u03c3\u03b1");
        // Nine characters, six times over, make 54 characters and 96 bytes in UTF-8, before any
        // escapes. An encoded word may be 75 characters long at most, so the subject has to be
        // split over several, and a cut between the two bytes of a Greek letter would spoil it.
        // The space at the end has to survive too.
        const QString subject =
            QStringLiteral("\u03a3\u03c5\u03bd\u03c4\u03b1\u03b3\u03ae: ").repeated(6);
        // Windows-1252 could hold the euro sign but not the Greek letters beside it.
        const QString note =
            QStringLiteral("\u039a\u03b1\u03bb\u03ae \u03c4\u03cd\u03c7\u03b7 \u20ac");
        f.dialog->setSmtpOptionsForTesting(optionsFor(server.port()));
        f.dialog->show();
        f.fill(QStringLiteral("127.0.0.1"), QStringLiteral("ann@example.org"),
               QStringLiteral("bob@example.net"), QString(), QStringLiteral("Bob"));
        f.edit(4)->setText(fromName);
        f.edit(6)->setText(subject);
        f.memo()->setText(note);
        QTest::mouseClick(f.button(1), Qt::LeftButton);
        QCOMPARE(f.dialogs.messages(), QStringList());
        QCOMPARE(server.count(), 1);

        const QString composed = mail::recipeMessageText(note, f.snapshot);
        // The header values and the body are given as UTF-8 bytes, matching the charset named with
        // them.
        const mail::MessageFields sent{.fromAddress = "ann@example.org",
                                       .toAddress = "bob@example.net",
                                       .fromName = fromName.toUtf8(),
                                       .toName = "Bob",
                                       .subject = subject.toUtf8(),
                                       .body = composed.toUtf8(),
                                       .charset = mail::Charset::Utf8};
        // An empty string means that the check found nothing to report.
        QCOMPARE(mailcheck::check(server.stored(1), sent), QString());
        QVERIFY(server.stored(1).contains("\r\nContent-Type: text/plain; charset=utf-8\r\n"
                                          "Content-Transfer-Encoding: quoted-printable\r\n\r\n"));
        // A second reading, independent of the check above: these values come from a decoder that
        // shares no code with the mail program.
        const QJsonObject read = server.decoded(1);
        QCOMPARE(read.value("error").toString(), QString());
        QCOMPARE(read.value("charset").toString(), QStringLiteral("utf-8"));
        QCOMPARE(read.value("fromName").toString(), fromName);
        QCOMPARE(read.value("fromAddress").toString(), QStringLiteral("ann@example.org"));
        QCOMPARE(read.value("toName").toString(), QStringLiteral("Bob"));
        QCOMPARE(read.value("subject").toString(), subject);
        // The added line break is the one before the closing period of the SMTP data, which the
        // server stores as part of the message.
        QCOMPARE(read.value("body").toString(), composed + QStringLiteral("\r\n"));
    }
};

QTEST_MAIN(TestMailDialog)

#include "test_dialog.moc"
