// The print style file: the bytes written for each print style and read back, files that are
// not what the program writes, and the file itself missing, in the way or write-protected.

#include "ScriptedDialogs.h"
#include "TestEnv.h"

#include "print/PrintStyleFile.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using print::PrintStyle;
using print::TitleStyle;

namespace {

// Checks the print style file at three levels: the exact bytes printStyleBytes() makes, what
// parsePrintStyle() accepts or refuses, and the functions that read and write the file on disk.
// Styles are compared as text from describe(), where a refused file reads "none". Each _data
// function feeds its rows to the test of the same name, and the tests on disk each make a folder
// of their own. Error boxes are answered by ScriptedDialogs, with the answers queued before the
// call that asks.
const QString kCannotWrite = QStringLiteral(
    "Error: File could not be written to!  Please make sure you have enough drive space.");

PrintStyle style(const QString& name, QColor colour, int size, TitleStyle title)
{
    PrintStyle s;
    s.PrintFontName = name;
    s.PrintFontColor = colour;
    s.PrintFontSize = size;
    s.PrintFontStyle = title;
    return s;
}

// One text for the whole style, so a failed comparison shows each value. Red Arial at 20 with a
// bold title gives Arial|#ff0000|20|1: name() writes small hex digits, and the last part is the
// enum's number.
QString describe(const std::optional<PrintStyle>& s)
{
    if (!s)
        return QStringLiteral("none");
    return QStringLiteral("%1|%2|%3|%4")
        .arg(s->PrintFontName, s->PrintFontColor.name())
        .arg(s->PrintFontSize)
        .arg(int(s->PrintFontStyle));
}

} // namespace

// addColumn() and QFETCH need the type known to Qt's meta-type system, and the macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(PrintStyle)

class TestPrintStyleFile : public QObject
{
    Q_OBJECT

private slots:
    // Each print style as the file holds it, and back.
    void roundTrip_data()
    {
        QTest::addColumn<PrintStyle>("style");
        QTest::addColumn<QByteArray>("bytes");
        // Pins the defaults themselves: changing one in PrintStyle makes this row fail.
        QTest::newRow("the defaults")
            << PrintStyle() << QByteArray("Courier New\r\n#000000\r\n12\r\nNormal\r\n");
        QTest::newRow("every value changed")
            << style("Times New Roman", QColor(0, 128, 128), 36, TitleStyle::Underline)
            << QByteArray("Times New Roman\r\n#008080\r\n36\r\nUnderline\r\n");
        QTest::newRow("smallest, bold")
            << style("DejaVu Sans", QColor(255, 0, 0), 8, TitleStyle::Bold)
            << QByteArray("DejaVu Sans\r\n#ff0000\r\n8\r\nBold\r\n");
        // One byte for each character and no mark in front. The e after \xE9 is written \x65
        // because a hex escape takes in the hex digits that follow it, and a plain e is one.
        QTest::newRow("a name that Windows-1252 holds")
            << style("Crème Brûlée Sans", QColor(0, 0, 0), 12, TitleStyle::Italic)
            << QByteArray("Cr\xE8me Br\xFBl\xE9\x65 Sans\r\n#000000\r\n12\r\nItalic\r\n");
        // Characters outside Windows-1252 put the file in UTF-8, with the mark EF BB BF in front;
        // each Japanese character takes three bytes.
        QTest::newRow("a name in Japanese: UTF-8 behind the mark")
            << style("IPAゴシック", QColor(0, 0, 0), 12, TitleStyle::Normal)
            << QByteArray("\xEF\xBB\xBFIPA\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF\r\n"
                          "#000000\r\n12\r\nNormal\r\n");
        // The literal is split after the mark because the E of Emoji is a hex digit and would join
        // the escape \xBF.
        QTest::newRow("a name with a character of four bytes")
            << style("Emoji 😀", QColor(128, 0, 128), 14, TitleStyle::Bold)
            << QByteArray("\xEF\xBB\xBF"
                          "Emoji \xF0\x9F\x98\x80\r\n#800080\r\n14\r\nBold\r\n");
    }
    void roundTrip()
    {
        QFETCH(PrintStyle, style);
        QFETCH(QByteArray, bytes);
        QCOMPARE(print::printStyleBytes(style), bytes);
        QCOMPARE(describe(print::parsePrintStyle(bytes)), describe(style));
    }

    // What reading accepts beyond what writing makes, and what it refuses: a broken file keeps
    // the defaults, whatever in it might still look right.
    void reading_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("read");
        // The 1 is TitleStyle::Bold as a number. The rows that expect this text hold the same
        // style in different forms.
        const QString arial = QStringLiteral("Arial|#ff0000|20|1");
        QTest::newRow("lines ended by LF") << QByteArray("Arial\n#ff0000\n20\nBold\n") << arial;
        QTest::newRow("no end after the last line")
            << QByteArray("Arial\r\n#ff0000\r\n20\r\nBold") << arial;
        QTest::newRow("capital hex digits")
            << QByteArray("Arial\r\n#FF0000\r\n20\r\nBold\r\n") << arial;
        QTest::newRow("byte 26 ends the file")
            << QByteArray("Arial\r\n#ff0000\r\n20\r\nBold\r\n\x1a"
                          "anything")
            << arial;
        QTest::newRow("empty") << QByteArray() << "none";
        QTest::newRow("a line too few") << QByteArray("Arial\r\n#ff0000\r\n20\r\n") << "none";
        QTest::newRow("a line too many")
            << QByteArray("Arial\r\n#ff0000\r\n20\r\nBold\r\nmore\r\n") << "none";
        // The file ends after the 2, which leaves three lines instead of four; what stands behind
        // byte 26 does not count.
        QTest::newRow("byte 26 inside") << QByteArray("Arial\r\n#ff0000\r\n2\x1a"
                                                      "0\r\nBold\r\n")
                                        << "none";
        // 7 and 37 lie just outside the range 8 to 36, whose two ends appear in roundTrip_data().
        QTest::newRow("size 7") << QByteArray("Arial\r\n#ff0000\r\n7\r\nBold\r\n") << "none";
        QTest::newRow("size 37") << QByteArray("Arial\r\n#ff0000\r\n37\r\nBold\r\n") << "none";
        QTest::newRow("size with a unit")
            << QByteArray("Arial\r\n#ff0000\r\n20pt\r\nBold\r\n") << "none";
        // QString::toInt() would take +20, so a plain conversion could not refuse this row. In the
        // same way QColor knows the name Red in the next one.
        QTest::newRow("size with a sign")
            << QByteArray("Arial\r\n#ff0000\r\n+20\r\nBold\r\n") << "none";
        QTest::newRow("colour by name") << QByteArray("Arial\r\nRed\r\n20\r\nBold\r\n") << "none";
        QTest::newRow("colour of five digits")
            << QByteArray("Arial\r\n#ff000\r\n20\r\nBold\r\n") << "none";
        QTest::newRow("style in small letters")
            << QByteArray("Arial\r\n#ff0000\r\n20\r\nbold\r\n") << "none";
        QTest::newRow("no font name") << QByteArray("\r\n#ff0000\r\n20\r\nBold\r\n") << "none";
        QTest::newRow("a tab in the name")
            << QByteArray("Ar\tial\r\n#ff0000\r\n20\r\nBold\r\n") << "none";
        // C3 opens a character of two bytes and needs a second byte from 80 to BF, but the i that
        // follows is 69.
        QTest::newRow("UTF-8 that is not well formed")
            << QByteArray("\xEF\xBB\xBF"
                          "Ar\xC3ial\r\n#ff0000\r\n20\r\nBold\r\n")
            << "none";
        QTest::newRow("the mark alone") << QByteArray("\xEF\xBB\xBF") << "none";
    }
    void reading()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, read);
        QCOMPARE(describe(print::parsePrintStyle(bytes)), read);
    }

    // The file read from disk: missing, a folder, a named pipe (which must not hold start-up) or
    // longer than any print style: none of them gives a print style.
    void fileThatIsNoPrintStyle_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("a named pipe") << "pipe";
        QTest::newRow("too long") << "long";
    }
    void fileThatIsNoPrintStyle()
    {
        QFETCH(QString, kind);
        TestProgramDir dir;
        const QString path = dir.file(QStringLiteral("printstyle.ini"));
        // For "missing" nothing is made. A plain blocking open of the pipe would wait for a writer
        // that never comes. The long file begins with 26 bytes that are a valid style, and byte 26
        // would end the text there, so its length of 8218 bytes has to be the reason for refusing
        // it.
        if (kind == "folder")
            QVERIFY(QDir().mkdir(path));
        else if (kind == "pipe")
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == "long")
            writeBytes(path, "Arial\r\n#ff0000\r\n20\r\nBold\r\n" + QByteArray(8192, '\x1a'));
        QCOMPARE(describe(print::readPrintStyleFile(path)), QStringLiteral("none"));
    }

    void writtenFileReadsBack()
    {
        TestProgramDir dir;
        const QString path = dir.file(QStringLiteral("printstyle.ini"));
        // With an older file in place, the write has to replace the content and not add to it.
        writeBytes(path, "old");
        ScriptedDialogs dialogs;
        const PrintStyle chosen = style("IPAゴシック", QColor(0, 0, 255), 18, TitleStyle::Italic);
        print::writePrintStyleFile(path, chosen, dialogs);
        QCOMPARE(readBytes(path), print::printStyleBytes(chosen));
        QCOMPARE(describe(print::readPrintStyleFile(path)), describe(chosen));
        QVERIFY(dialogs.shown.isEmpty());
    }

    // A file that may not be written is never replaced: the view settings file's Abort/Retry
    // box, as long as the user retries; Retry once the protection is lifted writes.
    void writeProtectedFileAsksAbortOrRetry()
    {
        TestProgramDir dir;
        const QString path = dir.file(QStringLiteral("printstyle.ini"));
        writeBytes(path, "kept");
        QCOMPARE(chmod(QFile::encodeName(path).constData(), 0444), 0);
        ScriptedDialogs dialogs;
        // Retry with the file still protected brings the box a second time, and Abort gives up:
        // two messages, and the content stays.
        dialogs.answer(platform::Answer::Retry);
        dialogs.answer(platform::Answer::Abort);
        print::writePrintStyleFile(path, PrintStyle(), dialogs);
        QCOMPARE(dialogs.messages(), QStringList({kCannotWrite, kCannotWrite}));
        QCOMPARE(dialogs.shown.at(0).buttons, platform::Buttons::AbortRetry);
        QCOMPARE(readBytes(path), QByteArray("kept"));

        // The action given with the answer makes the file writable before the retry takes place,
        // so one box is enough.
        dialogs.answer(platform::Answer::Retry,
                       [&] { chmod(QFile::encodeName(path).constData(), 0644); });
        print::writePrintStyleFile(path, PrintStyle(), dialogs);
        QCOMPARE(readBytes(path), print::printStyleBytes(PrintStyle()));
        QVERIFY(dialogs.unexpected.isEmpty());
        QCOMPARE(dialogs.pending(), 0);
    }
};

QTEST_MAIN(TestPrintStyleFile)
#include "test_printstyle.moc"
