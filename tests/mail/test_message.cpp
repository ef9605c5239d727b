// The message as it goes out: date line, zone offsets, display names, line breaks,
// dot-stuffing and quoted-printable.

#include "MailTests.h"

#include "MessageCheck.h"

#include "mail/MailMessage.h"
#include "mail/MailSnapshot.h"

#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <functional>

namespace {

// Sets TZ for as long as it lives.
class Zone
{
public:
    // Saves the old TZ before setting the new one. The value is copied into a string because
    // setenv may invalidate the pointer that getenv returned. tzset makes the C library take up
    // the new zone at once.
    explicit Zone(const char* tz)
    {
        if (const char* old = std::getenv("TZ"))
            old_ = old;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    // Puts the environment back even when a failed QCOMPARE returns early from a test, so one
    // test's zone cannot leak into the next. A variable that was not set before is removed again,
    // not left empty.
    ~Zone()
    {
        if (old_)
            ::setenv("TZ", old_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    // Empty when TZ was not set at all, which is a different state from TZ set to an empty string.
    std::optional<std::string> old_;
};

// Turns a calendar time in UTC into a time_t, with the month counted from 1. For 3 February 2001
// the tm fields are year 101 and month 1.
std::time_t utc(int year, int month, int day, int hour, int minute)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    // timegm, unlike mktime, ignores TZ, so the data functions can compute their times before any
    // Zone exists.
    return ::timegm(&t);
}

// Decodes quoted-printable (RFC 2045): "=XX" is a byte, "=" at a line's end a soft break.
QByteArray decodeQuotedPrintable(const QByteArray& in)
{
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] != '=') {
            // An ordinary byte is copied as it is. A CR LF that does not follow "=" takes this way
            // too, so hard line breaks survive decoding.
            out.append(in[i]);
        } else if (in.mid(i + 1, 2) == "\r\n") {
            // Together with the loop's own step this passes over three bytes, the "=" and the CR
            // LF, and writes nothing.
            i += 2;
        } else {
            // The two characters after "=" are read as one hexadecimal number, so "=E9" gives the
            // byte 0xE9. toInt gives 0 for anything that is not a number, so a malformed escape
            // shows up as a zero byte in the comparison.
            out.append(char(in.mid(i + 1, 2).toInt(nullptr, 16)));
            i += 2;
        }
    }
    return out;
}

// A fixed unique part in place of a random one, so that whole Message-ID lines can be compared.
const QByteArray kId = mailcheck::kUniquePart;
// The domain is that of the sender's address in plainFields. This must stay below kId, since
// constants in one file are initialised in the order they are written.
const QByteArray kIdLine = "Message-ID: <" + kId + "@example.org>\r\n";

// The starting point for most tests: short 7-bit values that compose to six header lines without
// any MIME ones. Tests change single fields of the copy they get. The charset is left at its
// default, which labels accented text windows-1252.
mail::MessageFields plainFields(const QByteArray& body)
{
    return {"cook@example.org", "friend@example.net",   "Ann Cook",
            "Bob Friend",       "Recipe from Marjolet", body};
}

} // namespace

// Lets a whole MessageFields travel through a QVariant, which addColumn and QFETCH need in
// headerLinesKeepTheirLimits. The macro has to stand outside any namespace and before its first
// use.
Q_DECLARE_METATYPE(mail::MessageFields)

class TestMailMessage : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs a function with the one of the same name ending in _data: it fills the table
    // first, then runs the test once for each row.
    void zoneOffsets_data()
    {
        QTest::addColumn<int>("minutesEast");
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("60") << 60 << QByteArray("+0100");
        QTest::newRow("-300") << -300 << QByteArray("-0500");
        QTest::newRow("0") << 0 << QByteArray("+0000");
        QTest::newRow("330") << 330 << QByteArray("+0530");
        // The sign belongs to hours and minutes together: 570 is 9 times 60 plus 30, so the result
        // is -0930. Rounding the hours down instead of towards zero would give -10.
        QTest::newRow("-570") << -570 << QByteArray("-0930");
        // 765 minutes is 12 hours 45, a zone more than half a day ahead of UTC.
        QTest::newRow("765") << 765 << QByteArray("+1245");
    }
    void zoneOffsets()
    {
        QFETCH(int, minutesEast);
        QFETCH(QByteArray, zone);
        QCOMPARE(mail::zoneText(minutesEast), zone);
    }

    // An offset that could not be found is written like UTC, so the date line keeps a well-formed
    // zone.
    void failedZoneQueryGivesUtc() { QCOMPARE(mail::zoneText(std::nullopt), QByteArray("+0000")); }

    void dateLineCarriesTheOffsetInForce_data()
    {
        QTest::addColumn<QByteArray>("tz");
        QTest::addColumn<qint64>("when");
        QTest::addColumn<QByteArray>("line");
        // Zones are given as POSIX rules, which need no installed time zone database. The sign
        // counts westwards, so CET-1 is one hour east of UTC. Summer time runs from the last
        // Sunday in March to the last Sunday in October.
        const QByteArray berlin = "CET-1CEST,M3.5.0,M10.5.0/3";
        QTest::newRow("winter in Berlin") << berlin << qint64(utc(2001, 2, 3, 8, 5))
                                          << QByteArray("Date: 3 Feb 2001 09:05 +0100\r\n");
        QTest::newRow("summer in Berlin") << berlin << qint64(utc(2001, 7, 14, 20, 30))
                                          << QByteArray("Date: 14 Jul 2001 22:30 +0200\r\n");
        // Four hours back from 03:59 on 1 August is 23:59 on 31 July, so day and month must come
        // from local time as well as the hour.
        QTest::newRow("New York, summer")
            << QByteArray("EST5EDT,M3.2.0,M11.1.0") << qint64(utc(2023, 8, 1, 3, 59))
            << QByteArray("Date: 31 Jul 2023 23:59 -0400\r\n");
        QTest::newRow("New York, winter")
            << QByteArray("EST5EDT,M3.2.0,M11.1.0") << qint64(utc(2023, 12, 31, 23, 0))
            << QByteArray("Date: 31 Dec 2023 18:00 -0500\r\n");
        QTest::newRow("India") << QByteArray("IST-5:30") << qint64(utc(2001, 10, 9, 0, 0))
                               << QByteArray("Date: 9 Oct 2001 05:30 +0530\r\n");
        // The day is written without a leading zero, while hours and minutes have two digits: 1
        // Mar, 00:07.
        QTest::newRow("UTC") << QByteArray("UTC0") << qint64(utc(1999, 3, 1, 0, 7))
                             << QByteArray("Date: 1 Mar 1999 00:07 +0000\r\n");
    }
    void dateLineCarriesTheOffsetInForce()
    {
        QFETCH(QByteArray, tz);
        QFETCH(qint64, when);
        QFETCH(QByteArray, line);
        // Must be in force before dateLine is called, as the local time and the offset both come
        // from the process's zone.
        Zone zone(tz.constData());
        QCOMPARE(mail::dateLine(std::time_t(when)), line);
    }

    // Whatever the user's locale, the month names are English ones.
    void monthNamesAreEnglishInAnyLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("German") << QStringLiteral("de_DE");
        QTest::newRow("French") << QStringLiteral("fr_FR");
    }
    void monthNamesAreEnglishInAnyLocale()
    {
        QFETCH(QString, locale);
        // Build the locale for the C library, so that the test really runs inside it.
        QTemporaryDir locales;
        // The same name serves as the directory localedef writes and as the locale setlocale looks
        // for under LOCPATH, so the two must agree.
        const QString name = locale + QStringLiteral(".UTF-8");
        const int built = QProcess::execute(QStringLiteral("localedef"),
                                            {QStringLiteral("-i"), locale, QStringLiteral("-f"),
                                             QStringLiteral("UTF-8"), locales.filePath(name)});
        // localedef exits with 1 when it gave warnings but still wrote its output, so that counts
        // as built. A program that cannot be started gives a negative number and fails here.
        QVERIFY2(built == 0 || built == 1, "localedef could not build the locale");
        ::setenv("LOCPATH", QFile::encodeName(locales.path()).constData(), 1);
        // LOCPATH has to be set by now, since this call searches it. A null result means that the
        // locale was not found.
        const char* set = std::setlocale(LC_ALL, name.toLatin1().constData());
        QVERIFY2(set, "the built locale cannot be selected");
        // Qt keeps a default locale of its own beside the C library's, so both are switched to
        // cover either way of naming a month.
        const QLocale oldDefault;
        QLocale::setDefault(QLocale(locale));
        char month[32];
        std::tm march{};
        march.tm_mon = 2;
        std::strftime(month, sizeof month, "%b", &march);
        // Proves that the locale is really active. Without it the test would pass even if the C
        // library were still writing English names.
        QVERIFY2(QByteArray(month) != "Mar", "the locale has English month names");

        Zone zone("UTC0");
        // The lines are collected first and compared after both locales are restored, because a
        // failing QCOMPARE returns at once and would leave later tests in the foreign locale.
        const QByteArray feb = mail::dateLine(utc(2001, 2, 3, 9, 5));
        const QByteArray mar = mail::dateLine(utc(2001, 3, 4, 9, 5));
        const QByteArray oct = mail::dateLine(utc(2001, 10, 5, 9, 5));
        std::setlocale(LC_ALL, "C.UTF-8");
        ::unsetenv("LOCPATH");
        QLocale::setDefault(oldDefault);
        QCOMPARE(feb, QByteArray("Date: 3 Feb 2001 09:05 +0000\r\n"));
        QCOMPARE(mar, QByteArray("Date: 4 Mar 2001 09:05 +0000\r\n"));
        QCOMPARE(oct, QByteArray("Date: 5 Oct 2001 09:05 +0000\r\n"));
    }

    void lineBreaksBecomeCrLf_data()
    {
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<QByteArray>("out");
        QTest::newRow("CR LF stays") << QByteArray("a\r\nb") << QByteArray("a\r\nb");
        QTest::newRow("lone LF") << QByteArray("a\nb") << QByteArray("a\r\nb");
        QTest::newRow("lone CR") << QByteArray("a\rb") << QByteArray("a\r\nb");
        // In this order the two characters are no pair: the LF is one break and the CR another.
        QTest::newRow("LF CR is two") << QByteArray("a\n\rb") << QByteArray("a\r\n\r\nb");
        // The first CR stands alone and the second belongs to the LF, so there are two breaks, not
        // three.
        QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << QByteArray("a\r\n\r\nb");
        QTest::newRow("at the ends") << QByteArray("\nx\r") << QByteArray("\r\nx\r\n");
    }
    void lineBreaksBecomeCrLf()
    {
        QFETCH(QByteArray, in);
        QFETCH(QByteArray, out);
        QCOMPARE(mail::crlfLines(in), out);
    }

    void dotStuffing_data()
    {
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<QByteArray>("out");
        QTest::newRow("single period line")
            << QByteArray("a\r\n.\r\nb") << QByteArray("a\r\n..\r\nb");
        QTest::newRow("period and word") << QByteArray("a\r\n.word") << QByteArray("a\r\n..word");
        QTest::newRow("at the start") << QByteArray(".start") << QByteArray("..start");
        // Just the first period of a line is doubled, so two become three and not four.
        QTest::newRow("two periods") << QByteArray("..") << QByteArray("...");
        QTest::newRow("not inside a line") << QByteArray("a.b\r\nc.") << QByteArray("a.b\r\nc.");
        // dotStuffed sees a new line only after CR LF. It therefore relies on its input having
        // gone through crlfLines, which composeMessage does for the body.
        QTest::newRow("lone LF is no line start here")
            << QByteArray("a\n.b") << QByteArray("a\n.b");
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void dotStuffing()
    {
        QFETCH(QByteArray, in);
        QFETCH(QByteArray, out);
        QCOMPARE(mail::dotStuffed(in), out);
    }

    // A lone LF or CR from a recipe file becomes CR LF before stuffing, so the period after it
    // is doubled and nothing can end the data early.
    void loneBreaksBeforeAPeriodAreStuffed()
    {
        // Each field brings a different trap: a lone LF on both sides of a period in the name, a
        // period as the very last line of the directions, and a lone CR before a period in the
        // sender.
        const QByteArray body = mail::recipeMessageText({}, {.date = "3 Feb",
                                                             .name = "Cake\n.\nQUIT",
                                                             .ingredients = "eggs",
                                                             .directions = "bake\r\n.",
                                                             .from = "Gran\r."})
                                    .toLatin1();
        const mail::Message m = mail::composeMessage(plainFields(body), 0, kId);
        // The end mark is added after stuffing, otherwise its own period would be doubled and the
        // data would never end.
        const QByteArray wire = mail::dotStuffed(m.body) + "\r\n.\r\n";
        QCOMPARE(wire, QByteArray("\r\nRecipe from Marjolet\r\nCake\r\n..\r\nQUIT (3 Feb) from "
                                  "Gran\r\n..\r\nIngredients:\r\neggs\r\nDirections:\r\nbake\r\n.."
                                  "\r\n.\r\n"));
        // The one match is the end mark itself, so the QUIT inside the recipe's name stays text
        // and cannot be taken for a command.
        QCOMPARE(wire.count("\r\n.\r\n"), 1);
    }

    void recipeText()
    {
        const mail::MailSnapshot r{.date = "3 Feb 2001",
                                   .name = "Pancakes",
                                   .ingredients = "flour\r\nmilk",
                                   .directions = "mix\r\nfry",
                                   .from = "Gran"};
        QCOMPARE(mail::recipeMessageText(QStringLiteral("Hi"), r),
                 QStringLiteral("Hi\r\nRecipe from Marjolet\r\nPancakes (3 Feb 2001) from Gran\r\n"
                                "Ingredients:\r\nflour\r\nmilk\r\nDirections:\r\nmix\r\nfry"));
        // An empty note and an empty date: the text begins with CR LF, the brackets are empty.
        QCOMPARE(mail::recipeMessageText({}, {.name = "Soup"}),
                 QStringLiteral("\r\nRecipe from Marjolet\r\nSoup () from \r\nIngredients:\r\n\r\n"
                                "Directions:\r\n"));
    }

    void plainMessageGoesOutAsIs()
    {
        Zone zone("UTC0");
        mail::MessageFields f = plainFields("line one\r\nline two");
        f.fromName = "";
        const mail::Message m = mail::composeMessage(f, utc(2001, 2, 3, 9, 5), kId);
        // The last header line carries a second CR LF, the blank line that parts header from body.
        // Joining the header lines and the body thus gives the whole message.
        QCOMPARE(m.headerLines,
                 QByteArrayList({"Date: 3 Feb 2001 09:05 +0000\r\n",
                                 "From:  <cook@example.org>\r\n", // no name: two blanks
                                 "To: Bob Friend <friend@example.net>\r\n",
                                 "Subject: Recipe from Marjolet\r\n", kIdLine,
                                 "X-Origin: Message created by Nimbra mail system\r\n\r\n"}));
        QCOMPARE(m.body, QByteArray("line one\r\nline two"));
    }

    void displayNames_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("out");
        QTest::newRow("plain") << QByteArray("Ann Cook") << QByteArray("Ann Cook");
        QTest::newRow("comma") << QByteArray("Smith, John") << QByteArray("\"Smith, John\"");
        QTest::newRow("angle and at") << QByteArray("a <b@c>") << QByteArray("\"a <b@c>\"");
        // Inside the quotes each quote and each backslash gets a backslash before it, so \o/ is
        // written as \\o/.
        QTest::newRow("quote and backslash")
            << QByteArray("say \"hi\" \\o/") << QByteArray("\"say \\\"hi\\\" \\\\o/\"");
        // A name with an 8-bit letter becomes an encoded word instead of a quoted string, since
        // encoded words are not recognised inside quotes. The comma is therefore escaped as =2C,
        // and a blank becomes an underscore.
        QTest::newRow("accented") << QByteArray("Ren\xe9 Dupont, chef")
                                  << QByteArray("=?windows-1252?Q?Ren=E9_Dupont=2C_chef?=");
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void displayNames()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, out);
        QCOMPARE(mail::displayName(name), out);
    }

    // A comma in a display name would make two mailboxes of it unless quoted.
    void commaInNameIsQuotedInTheHeader()
    {
        mail::MessageFields f = plainFields("x");
        f.toName = "Smith, John";
        const mail::Message m = mail::composeMessage(f, 0, kId);
        QCOMPARE(m.headerLines.at(2), QByteArray("To: \"Smith, John\" <friend@example.net>\r\n"));
        QCOMPARE(m.headerLines.size(), 6); // still plain
    }

    void accentedMessageSaysWhatItIs()
    {
        Zone zone("UTC0");
        // The literal is split after \xe9 because a hexadecimal escape takes every following hex
        // digit, and the next letter "e" is one.
        mail::MessageFields f = plainFields("Cr\xe8me br\xfbl\xe9"
                                            "e\r\n.\r\nx = 1 \r\n");
        f.subject = "Cr\xe8me br\xfbl\xe9"
                    "e";
        const mail::Message m = mail::composeMessage(f, utc(2001, 2, 3, 9, 5), kId);
        // Accented text adds three MIME lines, nine in all, and the closing blank line moves to
        // the last of them.
        QCOMPARE(m.headerLines,
                 QByteArrayList(
                     {"Date: 3 Feb 2001 09:05 +0000\r\n", "From: Ann Cook <cook@example.org>\r\n",
                      "To: Bob Friend <friend@example.net>\r\n",
                      "Subject: =?windows-1252?Q?Cr=E8me_br=FBl=E9e?=\r\n", kIdLine,
                      "X-Origin: Message created by Nimbra mail system\r\n",
                      "MIME-Version: 1.0\r\n", "Content-Type: text/plain; charset=windows-1252\r\n",
                      "Content-Transfer-Encoding: quoted-printable\r\n\r\n"}));
        // The blank before the line's end becomes =20, as mail systems may strip trailing blanks,
        // while blanks within a line stay. The lone period is still single, since stuffing is left
        // to the sending step.
        QCOMPARE(m.body, QByteArray("Cr=E8me br=FBl=E9e\r\n.\r\nx =3D 1=20\r\n"));
        QCOMPARE(decodeQuotedPrintable(m.body), mail::crlfLines(f.body));
    }

    // A paragraph over 998 bytes would break SMTP's line limit: it goes out quoted-printable,
    // in lines of at most 76 characters, and decodes to what was given.
    void longLineGoesOutQuotedPrintable()
    {
        // 150 times 14 bytes make a line of 2100. Each repetition ends in "=", which must itself
        // be escaped to come back from decoding.
        QByteArray paragraph;
        for (int i = 0; i < 150; ++i)
            paragraph += "Stir gently. =";
        paragraph += "\r\n.end";
        const mail::Message m = mail::composeMessage(plainFields(paragraph), 0, kId);
        QCOMPARE(m.headerLines.size(), 9);
        for (const QByteArray& line : m.body.split('\n'))
            QVERIFY2(line.size() <= 77, line.constData()); // 76 and the CR
        QCOMPARE(decodeQuotedPrintable(m.body), paragraph);
        // Exactly 998 bytes is still a plain line.
        QCOMPARE(mail::composeMessage(plainFields(QByteArray(998, 'a')), 0, kId).headerLines.size(),
                 6);
        // The limit counts the bytes before CR LF. One byte more than 998 turns the message into
        // quoted-printable, with its three extra header lines.
        QCOMPARE(mail::composeMessage(plainFields(QByteArray(999, 'a')), 0, kId).headerLines.size(),
                 9);
    }

    void quotedPrintableEdges_data()
    {
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<QByteArray>("out");
        QTest::newRow("trailing tab") << QByteArray("a\t\r\nb") << QByteArray("a=09\r\nb");
        QTest::newRow("blank at the very end") << QByteArray("a ") << QByteArray("a=20");
        QTest::newRow("control and high") << QByteArray("\x01\xff") << QByteArray("=01=FF");
        QTest::newRow("76 fit") << QByteArray(76, 'x') << QByteArray(76, 'x');
        // The "=" of a soft break needs a column too, so a broken line holds 75 characters and the
        // other two move down. A line of exactly 76 needs no break and keeps them all.
        QTest::newRow("77 break") << QByteArray(77, 'x')
                                  << QByteArray(75, 'x') + "=\r\n" + QByteArray(2, 'x');
        // 74 characters and the three of =E9 would make 77. The escape goes whole to the next
        // line, which leaves a first line of 75 with its soft break.
        QTest::newRow("escape not split")
            << QByteArray(74, 'x') + "\xe9" << QByteArray(74, 'x') + "=\r\n=E9";
    }
    void quotedPrintableEdges()
    {
        QFETCH(QByteArray, in);
        QFETCH(QByteArray, out);
        QCOMPARE(mail::quotedPrintable(in), out);
        QCOMPARE(decodeQuotedPrintable(out), in);
    }

    // No header line passes 998 bytes, no encoded word 75 characters and no line that holds
    // them 76, and every value reads back as it was given.
    void headerLinesKeepTheirLimits_data()
    {
        QTest::addColumn<mail::MessageFields>("fields");
        // Each row starts from fresh plain fields, so a change made for one row does not carry
        // over to the next.
        auto row = [](const char* name, const std::function<void(mail::MessageFields&)>& change) {
            mail::MessageFields f = plainFields("x");
            change(f);
            QTest::newRow(name) << f;
        };
        using F = mail::MessageFields;
        // The name alone is below 998, but "From: " adds 6 and the address with its blank and
        // brackets 19, which makes 1005.
        row("980-character 7-bit sender's name", [](F& f) { f.fromName = QByteArray(980, 'x'); });
        row("long name of words", [](F& f) { f.toName = QByteArray("Ann ").repeated(300); });
        row("long name to be quoted",
            [](F& f) { f.fromName = QByteArray("Smith, \"Ann\" ").repeated(80); });
        // The counterpart that still fits: 4 for "To: ", 985 for the name and 4 for the address
        // give 993.
        row("985-character name, one-letter address", [](F& f) {
            f.toName = QByteArray(985, 'n');
            f.toAddress = "b";
        });
        row("long accented subject",
            [](F& f) { f.subject = QByteArray("D\xe9licieux ").repeated(20); });
        row("long 7-bit subject", [](F& f) { f.subject = QByteArray(1200, 'L'); });
        row("long accented name", [](F& f) {
            f.toName = QByteArray("Ren\xe9"
                                  "e ")
                           .repeated(30);
        });
        row("accented name, long address", [](F& f) {
            f.toName = "Ren\xe9"
                       "e";
            f.toAddress = QByteArray(60, 'x') + "@example.net";
        });
        // In UTF-8 a character of two or four bytes stays whole within one encoded word.
        row("long Greek subject in UTF-8, after an odd letter", [](F& f) {
            // A Greek letter is two bytes and so six columns, such as =CF=83. The two Latin
            // letters take one column each and shift the place where a word's limit falls among
            // the escapes.
            f.subject =
                "ab" +
                QStringLiteral("\u03c3\u03c5\u03bd\u03c4\u03b1\u03b3\u03ae").repeated(20).toUtf8();
            f.charset = mail::Charset::Utf8;
        });
        row("long Greek subject in UTF-8", [](F& f) {
            f.subject =
                QStringLiteral("\u03a3\u03c5\u03bd\u03c4\u03b1\u03b3\u03ae ").repeated(20).toUtf8();
            f.charset = mail::Charset::Utf8;
        });
        // The emoji takes four bytes, twelve columns once escaped, and must not be divided between
        // two words. The one charset applies to both names and the body.
        row("Greek names and emoji in UTF-8", [](F& f) {
            f.fromName =
                QStringLiteral("\u0395\u03bb\u03ad\u03bd\u03b7 \U0001F370").repeated(9).toUtf8();
            f.toName =
                QStringLiteral("\u039d\u03af\u03ba\u03bf\u03c2, \u03c3\u03b5\u03c6").toUtf8();
            f.body =
                QStringLiteral("\u039a\u03b1\u03bb\u03ae \u03cc\u03c1\u03b5\u03be\u03b7\r\n.\r\n")
                    .toUtf8();
            f.charset = mail::Charset::Utf8;
        });
        // The word takes 17 characters of opening, 50 letters, 3 for =E9 and 2 of closing, which
        // is 72. With "To: " the line is exactly 76, so nothing more fits behind it.
        row("accented name filling its line",
            [](F& f) { f.toName = QByteArray(50, 'r') + "\xe9"; });
    }
    void headerLinesKeepTheirLimits()
    {
        QFETCH(mail::MessageFields, fields);
        Zone zone("UTC0");
        // The sending time and the zone are both fixed, so the date line is the same on every run.
        const mail::Message m = mail::composeMessage(fields, mailcheck::kSent, kId);
        QCOMPARE(mailcheck::check(m.headerLines.join() + m.body + "\r\n", fields), QString());
    }

    // Text that Windows-1252 cannot hold says it is UTF-8, in the header and in the words.
    void utf8MessageSaysWhatItIs()
    {
        Zone zone("UTC0");
        // The text is given as bytes already in UTF-8, and the charset field says so. Here the
        // Greek letter is the two bytes CE B1, escaped one by one.
        mail::MessageFields f = plainFields("\xCE\xB1 = 1\r\n");
        f.subject = "\xCE\x91";
        f.charset = mail::Charset::Utf8;
        const mail::Message m = mail::composeMessage(f, utc(2001, 2, 3, 9, 5), kId);
        QCOMPARE(m.headerLines,
                 QByteArrayList(
                     {"Date: 3 Feb 2001 09:05 +0000\r\n", "From: Ann Cook <cook@example.org>\r\n",
                      "To: Bob Friend <friend@example.net>\r\n", "Subject: =?utf-8?Q?=CE=91?=\r\n",
                      kIdLine, "X-Origin: Message created by Nimbra mail system\r\n",
                      "MIME-Version: 1.0\r\n", "Content-Type: text/plain; charset=utf-8\r\n",
                      "Content-Transfer-Encoding: quoted-printable\r\n\r\n"}));
        QCOMPARE(m.body, QByteArray("=CE=B1 =3D 1\r\n"));
    }

    // Where the address does not fit behind the encoded name, it goes on a line of its own.
    void addressAfterAnEncodedName()
    {
        mail::MessageFields f = plainFields("x");
        f.toName = "Ren\xe9"
                   "e";
        // The name with "To: " takes 30 characters and the address with its blank and brackets 75,
        // too much for a line of 76. On its own line the address fits, and the blank before it
        // marks that line as a continuation.
        f.toAddress = QByteArray(60, 'x') + "@example.net";
        QCOMPARE(mail::composeMessage(f, 0, kId).headerLines.at(2),
                 "To: =?windows-1252?Q?Ren=E9e?=\r\n <" + f.toAddress + ">\r\n");
        // 30 and 18 characters make 48, so the short address stays on the same line.
        f.toAddress = "bob@example.net";
        QCOMPARE(mail::composeMessage(f, 0, kId).headerLines.at(2),
                 QByteArray("To: =?windows-1252?Q?Ren=E9e?= <bob@example.net>\r\n"));
    }

    void messageIdDomain_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<QByteArray>("domain");
        QTest::newRow("plain") << QByteArray("cook@example.org") << QByteArray("example.org");
        // A quoted local part may hold an "@" of its own, so the first one found need not be the
        // separator.
        QTest::newRow("the last @ counts")
            << QByteArray("\"a@b\"@Example.NET") << QByteArray("Example.NET");
        QTest::newRow("address literal")
            << QByteArray("x@[192.0.2.1]") << QByteArray("[192.0.2.1]");
        // Without a usable domain the Message-ID gets a name under .invalid, a top-level domain
        // reserved so that it never belongs to a real host.
        QTest::newRow("empty") << QByteArray() << QByteArray("marjolet.invalid");
        QTest::newRow("no @") << QByteArray("cook") << QByteArray("marjolet.invalid");
        QTest::newRow("nothing after @") << QByteArray("cook@") << QByteArray("marjolet.invalid");
        QTest::newRow("blank") << QByteArray("x@exa mple.org") << QByteArray("marjolet.invalid");
        QTest::newRow("leading dot") << QByteArray("x@.example") << QByteArray("marjolet.invalid");
        // The domain is put between angle brackets in the Message-ID line, where a ">" of its own
        // would close the identifier early.
        QTest::newRow("angle") << QByteArray("x@a>b") << QByteArray("marjolet.invalid");
        QTest::newRow("8-bit") << QByteArray("x@caf\xe9.fr") << QByteArray("marjolet.invalid");
        // Only an address as a whole has a domain: never the part after the last "@" of
        // anything else.
        QTest::newRow("a command in the address")
            << QByteArray("ann>RCPT TO:<evil@x.org") << QByteArray("marjolet.invalid");
        QTest::newRow("two @") << QByteArray("a@b@x.org") << QByteArray("marjolet.invalid");
        // The escaped quote does not end the local part, so the "@" after it still lies inside the
        // quotes and the last one is the separator.
        QTest::newRow("quoted local part with escapes")
            << QByteArray("\"a\\\"b@c\"@example.org") << QByteArray("example.org");
        QTest::newRow("quote left open")
            << QByteArray("\"a@x.org") << QByteArray("marjolet.invalid");
        QTest::newRow("dot-atom local part") << QByteArray("a.b+c@x.org") << QByteArray("x.org");
    }
    void messageIdDomain()
    {
        QFETCH(QByteArray, address);
        QFETCH(QByteArray, domain);
        QCOMPARE(mail::messageIdDomain(address), domain);
    }

    // 128 bits from the system's random source, new for every message.
    void uniquePartIsRandom()
    {
        const QByteArray a = mail::randomUniquePart(), b = mail::randomUniquePart();
        // 16 bytes written as two hexadecimal digits each.
        QCOMPARE(a.size(), 32);
        // fromHex skips characters that are not hex digits and toHex writes small letters, so the
        // round trip matches only for a text made wholly of lower-case hex digits.
        QVERIFY(QByteArray::fromHex(a).toHex() == a);
        QVERIFY(a != b);
    }

    void longAccentedSubjectIsFoldedIntoShortWords()
    {
        const QByteArray subject = QByteArray("D\xe9licieux ").repeated(20);
        mail::MessageFields f = plainFields("x");
        f.subject = subject;
        const QByteArray line = mail::composeMessage(f, 0, kId).headerLines.at(3);
        QVERIFY(line.startsWith("Subject: =?windows-1252?Q?D=E9licieux_"));
        // The final CR LF is cut off first so that no empty part follows. Each part but the last
        // keeps its CR, and each continuation its leading blank, which trimmed removes below.
        const QByteArrayList folded = line.chopped(2).split('\n');
        QVERIFY(folded.size() > 1);
        QByteArray decoded;
        for (QByteArray part : folded) {
            part = part.trimmed();
            if (part.startsWith("Subject: "))
                part = part.mid(9);
            QVERIFY(part.size() <= 75);
            QVERIFY(part.startsWith("=?windows-1252?Q?") && part.endsWith("?="));
            // Takes off the 17 characters of opening and the closing "?=". Underscores become
            // blanks before the escapes are decoded, so that an underscore escaped as =5F would
            // stay one. The words are joined without the folding between them, as a mail reader
            // does.
            decoded += decodeQuotedPrintable(part.mid(17).chopped(2).replace('_', ' '));
        }
        QCOMPARE(decoded, subject);
    }
};

QTEST_MAIN(TestMailMessage)

#include "test_message.moc"
