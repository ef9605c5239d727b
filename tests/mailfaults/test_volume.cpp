// Recipes of every kind e-mailed to real peers: a thousand to Debian's aiosmtpd on loopback, each
// read back as a mail program would and held against the recipe, and a selection of them to a
// scripted server that sends every reply one byte per segment.

#include "MailFaults.h"
#include "MessageCheck.h"
#include "RealSmtpServer.h"
#include "ScriptedDialogs.h"
#include "ScriptedSmtpServer.h"

#include "mail/MailSnapshot.h"
#include "mail/Mailu.h"
#include "platform/ansi.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtTest>
#include <cstdlib>

using namespace faults;

namespace {

// The totals checked in thousandMessagesToARealServer rest on this number: the 1 MiB recipes are n
// = 100, 433 and 766, and from 1100 messages on there would be a fourth, n = 1099.
constexpr int kMessages = 1000;

// Includes NUL, CR, LF and the bytes above 127. oneBytePerSegment_data finds this piece again in
// an encoded body by its last bytes, FD FE FF, so decoding and encoding must give those back.
QString allBytes()
{
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes.append(char(b));
    return platform::ansi::decode(bytes);
}

// Lines of recipes, 7-bit ones first. Lone periods, lines of exactly 998 bytes (one beginning
// with a period, so 999 on the wire), lone CR and LF from a file made elsewhere, blanks at the
// end of a line, equals signs, text that looks like an encoded word.
const QStringList kPlainPieces = {
    QStringLiteral("."),
    QStringLiteral(".."),
    QStringLiteral(".5 l milk"),
    QStringLiteral("...and stir"),
    QString(),
    QString(998, QLatin1Char('a')),
    QStringLiteral(".") + QString(997, QLatin1Char('b')),
    QStringLiteral("lone\rCR and lone\nLF"),
    QStringLiteral("ends with a blank "),
    QStringLiteral("ends with a tab\t"),
    QStringLiteral("x = y + 1, =3D and ="),
    QStringLiteral("From the garden"),
    QStringLiteral("=?windows-1252?Q?caf=E9?="),
    QStringLiteral("tab\tinside"),
    QStringLiteral("CR LF at the end\r\n"),
    QStringLiteral("250 g flour"),
};
// Drawn only for recipes that are not plain. Not every piece has an accent: the 999 letters are
// 7-bit and need encoding only because they are one over the 998 a line may hold.
const QStringList kMimePieces = {
    allBytes(),
    QString(999, QLatin1Char('c')),
    QStringLiteral("cr\u00e8me fra\u00eeche"),
    QStringLiteral("\u20ac 3, \u0153ufs, \u00bd tasse"),
    QString(120, QLatin1Char('w')) + QStringLiteral("\u00e9"),
    QStringLiteral(".\u00e9"),
    QStringLiteral("caf\u00e9 ") + QString(80, QLatin1Char(' ')) + QStringLiteral("\u00e0"),
};
// The comma, period, backslash, quotes and brackets have a meaning of their own in an address
// header, so these names test quoting without any encoded word.
const QStringList kPlainNames = {
    QStringLiteral("Ann Cook"),
    QStringLiteral("Smith, Ann"),
    QStringLiteral("Dr. J. Watson"),
    QStringLiteral("O'Brien"),
    QString(),
    QStringLiteral("back\\slash"),
    QStringLiteral("(the) <cook> [x]: a; b@c \"q\""),
};
const QStringList kMimeNames = {
    QStringLiteral("Ren\u00e9e Dupont"),
    QStringLiteral("Dupont, Ren\u00e9e"),
    QStringLiteral("Zo\u00eb \"Z\" L\u00f8vgren"),
    QStringLiteral("Jos\u00e9 Mar\u00eda Garc\u00eda-L\u00f3pez, chef"),
};
const QStringList kPlainSubjects = {
    QStringLiteral("Recipe from Marjolet"),  QString(),
    QStringLiteral("Re: pancakes, again"),   QString(300, QLatin1Char('s')),
    QStringLiteral("=?not an encoded word"),
};
// 200 accented letters cannot fit in one encoded word, which may be 75 characters long at most, so
// this subject has to be split over several.
const QStringList kMimeSubjects = {
    QStringLiteral("Cr\u00e8me br\u00fbl\u00e9e \u20ac5"), QString(200, QChar(0xe9)),
    QString(1200, QLatin1Char('L')), // too long a line to stand as it is
};
const QStringList kAddresses = {QStringLiteral("cook@example.org"),
                                QStringLiteral("a.b+tag@example.net"),
                                QStringLiteral("friend@example.net")};

// The list must not be empty. Each call takes one number from the generator, so an added or
// removed call changes all that is drawn after it for the same recipe.
QString pick(QRandomGenerator& random, const QStringList& list)
{
    return list[int(random.bounded(quint32(list.size())))];
}

// Joins one to five pieces with CR LF, with none after the last. When plain is false each piece
// has one chance in three of coming from kMimePieces, so the result may still be all 7-bit.
QString lines(QRandomGenerator& random, bool plain)
{
    QStringList out;
    // The upper bound is exclusive: 1 to 5.
    const int count = int(random.bounded(1, 6));
    for (int i = 0; i < count; ++i)
        out << (!plain && random.bounded(3) == 0 ? pick(random, kMimePieces)
                                                 : pick(random, kPlainPieces));
    return out.join(QStringLiteral("\r\n"));
}

// A directions text of about 1 MiB: the three kinds of large body.
QString mebibyte(int kind)
{
    QString text;
    const QString line = kind == 0 ? QStringLiteral("Stir gently, then rest.\r\n.\r\n")
                                   : QStringLiteral("Remuez doucement, laissez reposer \u00e0 "
                                                    "l'abri.\r\n.\r\n");
    // The accent at the very end makes the whole line need encoding, and its length then needs
    // soft line breaks throughout.
    if (kind == 2)
        return QString(1 << 20, QLatin1Char('z')) + QStringLiteral("\u00e9"); // one line
    // Whole lines are added until the size is reached, so the text ends a little above 1 MiB:
    // 37450 copies of the 28-character line make 1048600. The lone period in each copy has to
    // survive the transfer every time.
    while (text.size() < (1 << 20))
        text += line;
    return text;
}

// What is sent and what it is checked against. The fields hold encoded bytes, not Unicode text;
// the description only names the recipe in a failure report.
struct Recipe
{
    mail::MessageFields fields;
    QString description;
};

// The n-th recipe of the run: the same for the same n. A third are plain 7-bit messages, a third
// 7-bit ones with a line too long to go as it is, a third have bytes above 127 (in the body, a
// name or the subject). Three of them carry 1 MiB of directions.
Recipe nthRecipe(int n)
{
    // The product wraps at 32 bits. Because the multiplier is odd, different values of n give
    // different seeds, and neighbouring ones lie far apart: 0 gives 7, 1 gives 2654435768.
    QRandomGenerator random(quint32(n) * 2654435761u + 7);
    // 0 is plain, 1 is 7-bit with an overlong line, 2 may have bytes above 127. Only kind 2 draws
    // from the MIME lists.
    const int kind = int(random.bounded(3));
    const bool plain = kind != 2;
    mail::MailSnapshot snapshot;
    snapshot.date =
        pick(random, {QStringLiteral("3 Feb 2001"), QString(),
                      plain ? QStringLiteral("1.2.2003") : QStringLiteral("f\u00e9vrier 2002")});
    // Cut to 200 characters first, then stripped of LF; any CR stays in the name.
    snapshot.name = lines(random, plain).left(200).remove(QLatin1Char('\n'));
    snapshot.from =
        plain || random.bounded(2) ? QStringLiteral("Grandma") : QStringLiteral("Ren\u00e9e");
    snapshot.ingredients = lines(random, plain);
    snapshot.directions = lines(random, plain);
    QString note = random.bounded(4) == 0 ? QString() : lines(random, plain);
    // Adds a line of 999 to 1598 letters to the note or to the directions, so it is at least one
    // over the limit of 998. The CR LF before it keeps it a line of its own even when the note was
    // empty.
    if (kind == 1)
        (random.bounded(2) ? note : snapshot.directions) +=
            QStringLiteral("\r\n") + QString(999 + int(random.bounded(600)), QLatin1Char('c'));
    // Comes after all the draws for the texts, so it replaces the directions, an overlong line
    // added just above included, without shifting the draws that follow. n / 333 gives 0, 1 and 2
    // for the three recipes, one for each kind of large body.
    if (n % 333 == 100)
        snapshot.directions = mebibyte(n / 333);

    // Kinds 0 and 1 go straight to the plain list; kind 2 takes either list with even chances,
    // decided anew for each field. An accented body can therefore go with a plain name, and the
    // reverse.
    auto value = [&](const QStringList& plainList, const QStringList& mimeList) {
        return platform::ansi::encode(plain || random.bounded(2) == 0 ? pick(random, plainList)
                                                                      : pick(random, mimeList));
    };
    Recipe r;
    r.fields.fromAddress = platform::ansi::encode(pick(random, kAddresses));
    r.fields.toAddress = platform::ansi::encode(pick(random, kAddresses));
    r.fields.fromName = value(kPlainNames, kMimeNames);
    r.fields.toName = value(kPlainNames, kMimeNames);
    r.fields.subject = value(kPlainSubjects, kMimeSubjects);
    r.fields.body = platform::ansi::encode(mail::recipeMessageText(note, snapshot));
    r.description = QStringLiteral("recipe %1 (%2 bytes)").arg(n).arg(r.fields.body.size());
    return r;
}

// The clock is fixed, so that the date of a message does not depend on when the test runs. The
// time-outs are long because this suite tests content: a slow machine or a reply sent byte by byte
// should not end a send.
mail::SmtpOptions optionsFor(quint16 port)
{
    mail::SmtpOptions options;
    options.port = port;
    options.now = [] { return mailcheck::kSent; };
    options.connectTimeout = milliseconds(10'000);
    options.sendTimeout = milliseconds(20'000);
    options.replyTimeout = milliseconds(20'000);
    options.endOfDataTimeout = milliseconds(20'000);
    return options;
}

// True when the message was sent. After a failure the boxes shown are left in dialogs for the
// caller to report.
bool send(ScriptedDialogs& dialogs, const mail::MessageFields& f, quint16 port)
{
    return mail::SendMail(dialogs, "127.0.0.1", f, optionsFor(port)).sent();
}

} // namespace

// nthRecipe makes the messages, SendMail sends them and mailcheck::check compares what arrived
// with the fields. The check returns an empty string for a match and the reason otherwise, so it
// is itself tested first, on messages written by hand.
class TestMailVolume : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before the other slots. The zone must be set before any message is dated,
    // and tzset makes the C library take the new value.
    void initTestCase()
    {
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
    }

    // The checker itself must catch what it is there to catch.
    void checkerRejectsWrongMessages()
    {
        const mail::MessageFields plain{"a@x", "b@y", "Smith, Ann", "Bob", "Hi", ".\r\nend"};
        const QByteArray good = mailcheck::kDateLine +
                                "From: \"Smith, Ann\" <a@x>\r\nTo: Bob <b@y>\r\nSubject: Hi\r\n"
                                "Message-ID: <0123456789abcdef0123456789abcdef@x>\r\n"
                                "X-Origin: Message created by Nimbra mail system\r\n\r\n"
                                ".\r\nend\r\n";
        // The undamaged message must pass, or the rejections below would prove nothing. Each of
        // them changes one thing: quotes dropped around a comma, a doubled period left in, an
        // encoded word where none is needed, a Message-ID with another domain than the sender's,
        // and one with a character that is not a hex digit.
        QCOMPARE(mailcheck::check(good, plain), QString());
        QVERIFY(!mailcheck::check(QByteArray(good).replace("\"Smith, Ann\"", "Smith, Ann"), plain)
                     .isEmpty());
        QVERIFY(
            !mailcheck::check(QByteArray(good).replace(".\r\nend", "..\r\nend"), plain).isEmpty());
        QVERIFY(!mailcheck::check(QByteArray(good).replace("Bob", "=?windows-1252?Q?Bob?="), plain)
                     .isEmpty());
        QVERIFY(!mailcheck::check(QByteArray(good).replace("ef@x>", "ef@y>"), plain).isEmpty());
        QVERIFY(!mailcheck::check(QByteArray(good).replace("<01234", "<x1234"), plain).isEmpty());
        // The blank at the end of the body has to travel as =20. The damaged copies below leave it
        // bare, write the hex digits in lower case, or drop the MIME-Version line.
        const mail::MessageFields accented{"a@x", "b@y", "Ren\xe9", "Bob", "Hi", "caf\xe9 "};
        const QByteArray mime = mailcheck::kDateLine +
                                "From: =?windows-1252?Q?Ren=E9?= <a@x>\r\nTo: Bob <b@y>\r\n"
                                "Subject: Hi\r\n"
                                "Message-ID: <0123456789abcdef0123456789abcdef@x>\r\n"
                                "X-Origin: Message created by Nimbra mail system\r\n"
                                "MIME-Version: 1.0\r\n"
                                "Content-Type: text/plain; charset=windows-1252\r\n"
                                "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
                                "caf=E9=20\r\n";
        QCOMPARE(mailcheck::check(mime, accented), QString());
        QVERIFY(!mailcheck::check(QByteArray(mime).replace("=20", " "), accented).isEmpty());
        QVERIFY(!mailcheck::check(QByteArray(mime).replace("=E9=", "=e9="), accented).isEmpty());
        QVERIFY(!mailcheck::check(QByteArray(mime).replace("MIME-Version: 1.0\r\n", ""), accented)
                     .isEmpty());
        // An encoded word may fill its line to 76 characters, and no further.
        const QByteArray longName = QByteArray(42, 'r') + "\xe9";
        const mail::MessageFields named{"a@x", "b@y", longName, "Bob", "Hi", "caf\xe9 "};
        // 17 characters of prefix, 42 letters, 3 for =E9 and 2 to close make 64. With "From: "
        // before it and " <a@x>" after it the line is exactly 76.
        const QByteArray word = "=?windows-1252?Q?" + QByteArray(42, 'r') + "=E9?=";
        const QByteArray fits =
            QByteArray(mime).replace("=?windows-1252?Q?Ren=E9?= <a@x>", word + " <a@x>");
        QCOMPARE(mailcheck::check(fits, named), QString());
        // The longer address brings the line to 82. The expected fields get the same address, so
        // that length is the only thing wrong.
        QVERIFY(!mailcheck::check(QByteArray(fits).replace(" <a@x>", " <aaaaaaa@x>"),
                                  {"aaaaaaa@x", "b@y", longName, "Bob", "Hi", "caf\xe9 "})
                     .isEmpty());
        // 75 letters and the soft break's equals sign fill the 76 characters allowed; the break
        // itself vanishes in decoding. A line of 77 is refused and gives no value.
        QCOMPARE(mailcheck::decodeQuotedPrintable(QByteArray(75, 'q') + "=\r\nr"),
                 QByteArray(75, 'q') + "r");
        QVERIFY(!mailcheck::decodeQuotedPrintable(QByteArray(77, 'q')));
    }

    // The same dialogue with every reply sent one byte per segment, multi-line replies among
    // them; what arrives decodes to the recipe just the same.
    void oneBytePerSegment_data()
    {
        QTest::addColumn<int>("n");
        // The first recipes of each kind: plain, MIME, and those with the pieces that matter
        // most on the wire.
        QList<int> chosen;
        auto has = [](const Recipe& r, QByteArrayView what) {
            return r.fields.body.contains(what);
        };
        // Each flag is raised once, by the first recipe that has the feature. One recipe may raise
        // several, so there are at most six rows.
        bool plain = false, mime = false, period = false, longLine = false, every = false,
             tooLong = false;
        for (int n = 0; n < kMessages && chosen.size() < 10; ++n) {
            if (n % 333 == 100)
                continue; // the 1 MiB ones: no need to take those a byte at a time
            const Recipe r = nthRecipe(n);
            // Looks at the body alone: a recipe with an accented name and a 7-bit body counts as
            // plain here.
            const bool sevenBit = std::all_of(r.fields.body.cbegin(), r.fields.body.cend(),
                                              [](char c) { return uchar(c) < 128; });
            bool take = false;
            if (sevenBit && !plain)
                take = plain = true;
            if (!sevenBit && !mime)
                take = mime = true;
            // A line holding only a period would end the data early if the sender did not double
            // the period.
            if (has(r, "\r\n.\r\n") && !period)
                take = period = true;
            if (has(r, QByteArray(998, 'a')) && !longLine)
                take = longLine = true;
            if (sevenBit && has(r, QByteArray(999, 'c')) && !tooLong)
                take = tooLong = true;
            if (has(r, QByteArray("\xfd\xfe\xff")) && !every)
                take = every = true;
            if (take)
                chosen << n;
        }
        // Fails before any row is added if the generator no longer yields one of the features, as
        // may happen after a change to the piece lists, the seed or the order of the draws.
        QVERIFY(plain && mime && period && longLine && every && tooLong);
        for (int n : chosen)
            QTest::newRow(qPrintable(QStringLiteral("recipe %1").arg(n))) << n;
    }

    void oneBytePerSegment()
    {
        QFETCH(int, n);
        const Recipe r = nthRecipe(n);
        QByteArrayList script = goodScript();
        // A hyphen after the code announces another line and a blank marks the last. The client
        // must read to that last line before it sends its next command.
        script[0] = "220-mail.example.org\r\n220 ready\r\n";
        script[1] = "250-mail.example.org\r\n250-SIZE 10240000\r\n250 HELP\r\n";
        ScriptedDialogs dialogs;
        const int descriptorsBefore = openDescriptors();
        QByteArray received;
        {
            // The inner block destroys the server, and with it its sockets, before descriptors are
            // counted again. What it received is copied out first, once wait has returned.
            ScriptedSmtpServer server(script, ScriptedSmtpServer::Pieces::OneBytePerSegment);
            QVERIFY(send(dialogs, r.fields, server.port()));
            server.wait();
            received = server.received();
        }
        QCOMPARE(dialogs.messages(), QStringList());
        // Built from this recipe's addresses, since kMail and kRcpt would fit only fixed ones. The
        // start and the end of the conversation are compared byte for byte; the message between
        // them goes to the checker.
        const QByteArray commands = kHelo + "MAIL FROM:<" + r.fields.fromAddress +
                                    ">\r\nRCPT TO:<" + r.fields.toAddress + ">\r\n" + kData;
        QVERIFY(received.startsWith(commands));
        QVERIFY(received.endsWith("\r\n.\r\n" + kQuit));
        const std::optional<QByteArray> data = mailcheck::dataOfConversation(received);
        QVERIFY(data);
        QCOMPARE(mailcheck::check(*data, r.fields), QString());
        QCOMPARE(openDescriptors(), descriptorsBefore);
    }

    void thousandMessagesToARealServer()
    {
        RealSmtpServer server;
        QVERIFY2(server.port() != 0, "aiosmtpd did not start");
        ScriptedDialogs dialogs;
        // Counted with the server already running. It outlives the last comparison too, so its own
        // descriptors stand on both sides.
        const int descriptorsBefore = openDescriptors();
        // Collected instead of asserted on the spot, so that one bad recipe does not hide the
        // others.
        QStringList faults;
        int stored = 0, mime = 0, big = 0;
        QElapsedTimer clock;
        clock.start();
        for (int n = 0; n < kMessages; ++n) {
            const Recipe r = nthRecipe(n);
            if (!send(dialogs, r.fields, server.port())) {
                faults << r.description + QStringLiteral(": not sent: ") +
                              dialogs.messages().join(QStringLiteral("; "));
                // Cleared so that the next failure reports only its own boxes. A failed send also
                // leaves the stored count alone, which keeps it in step with the server's
                // numbering.
                dialogs.shown.clear();
                continue;
            }
            // The server numbers its messages from 1, so the count is raised before it is used as
            // an index.
            ++stored;
            const QByteArray data = server.stored(stored);
            if (const QString why = mailcheck::check(data, r.fields); !why.isEmpty())
                faults << r.description + QStringLiteral(": ") + why;
            const QByteArray envelope = r.fields.fromAddress + "\n" + r.fields.toAddress + "\n";
            if (server.envelope(stored) != envelope)
                faults << r.description + QStringLiteral(": wrong envelope");
            mime += data.contains("\r\nMIME-Version: 1.0\r\n");
            big += r.fields.body.size() > (1 << 20);
        }
        qInfo("%d messages, %d of them MIME and %d of 1 MiB, in %lld ms", kMessages, mime, big,
              clock.elapsed());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 10).join('\n')));
        QCOMPARE(server.count(), kMessages);
        QCOMPARE(big, 3);
        // About two thirds are expected, from the overlong and the accented kinds. The wide
        // bounds, 501 to 899, only make sure that the run was a real mixture.
        QVERIFY(mime > kMessages / 2 && mime < kMessages * 9 / 10);
        // Nor may a successful send have shown a box.
        QVERIFY(dialogs.shown.isEmpty());
        QCOMPARE(openDescriptors(), descriptorsBefore);
    }
};

QTEST_MAIN(TestMailVolume)

#include "test_volume.moc"
