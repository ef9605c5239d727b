/*
 * Checks how files are opened, how text is converted and filtered, how the one-line field and the
 * memo treat input, and how desktop entries and hints are written or split. The text rules are
 * tried first on plain functions, then through typing and pasting into live widgets, where
 * StatusTexts gathers the messages sent to the status bar. Those tests share the application's one
 * clipboard, so each fills it just before pasting. The tests of files and desktop entries work in
 * a TestProgramDir of their own, and two of them also redirect the applications folder before
 * registering a path.
 */
#include "ScriptedDialogs.h"
#include "TestEnv.h"

#include "platform/DesktopEntry.h"
#include "platform/FieldEdit.h"
#include "platform/FieldText.h"
#include "platform/Hints.h"
#include "platform/Memo.h"
#include "platform/RegularFile.h"
#include "platform/ansi.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QStatusTipEvent>
#include <QtTest>
#include <sys/stat.h>

namespace {

// The status-bar texts sent from any widget while it lives, as the main window receives them.
class StatusTexts : public QObject
{
public:
    // Installed on the application, the filter sees events for widgets that have no parent or main
    // window. QObject's destructor removes it again, so one test's texts do not reach the next.
    StatusTexts() { qApp->installEventFilter(this); }
    QStringList texts;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::StatusTip)
            texts << static_cast<QStatusTipEvent*>(e)->tip();
        // The tip is noted but not consumed, so it goes on to its receiver as usual.
        return false;
    }
};

// The field and the memo are both expected to send exactly this text.
const QString kLeftOut = QStringLiteral("Characters that this field cannot hold were left out");

// In C++20 a u8 literal is made of char8_t, which fromUtf8() does not take as char, hence the
// cast. The length is found from the closing NUL, so tests that need a NUL inside the text append
// it as a QChar.
QString u8(const char8_t* text)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(text));
}

} // namespace

// Lets a FieldChars travel through QTest's data table. The macro has to stand outside any
// namespace and before the first addColumn() or QFETCH of the type.
Q_DECLARE_METATYPE(platform::FieldChars)

class TestPlatform : public QObject
{
    Q_OBJECT
private slots:
    // Only a regular file opens, without waiting on a pipe; it is read to its end as it stands
    // when read (grown since it was opened, too), or up to a bound.
    void regularFileReadsWhatIsThere()
    {
        TestProgramDir dir;
        const QString pipe = dir.file(QStringLiteral("pipe"));
        // Nothing ever opens the pipe for writing, so an ordinary blocking open for reading would
        // hang the test here instead of failing it.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QVERIFY(!platform::RegularFile::open(pipe));
        QVERIFY(!platform::RegularFile::open(dir.path()));
        QVERIFY(!platform::RegularFile::open(dir.file(QStringLiteral("missing"))));

        const QString path = dir.file(QStringLiteral("file"));
        writeBytes(path, "abc");
        std::optional<platform::RegularFile> file = platform::RegularFile::open(path);
        QVERIFY(file);
        // Checked before the file grows: the later read must give 5003 bytes, not stop at these 3.
        QCOMPARE(file->size(), 3);
        {
            // The block ends the QFile's life, which flushes and closes it. Without that the added
            // bytes could still sit in its buffer when the file is read.
            QFile more(path);
            QVERIFY(more.open(QIODevice::Append));
            more.write(QByteArray(5000, 'd'));
        }
        QByteArray bytes;
        file->readInto(bytes, 1 << 20);
        QCOMPARE(bytes, "abc" + QByteArray(5000, 'd'));

        // Opened anew to read from the start. The array still holds 5003 bytes, so getting just
        // "ab" also shows that readInto() replaces what was there.
        file = platform::RegularFile::open(path);
        file->readInto(bytes, 2);
        QCOMPARE(bytes, QByteArray("ab"));
    }

    void ansiRoundTripsEveryByte()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        const QString text = platform::ansi::decode(all);
        QCOMPARE(text.size(), 256);
        // Bytes 0x80 to 0x9F are where Windows-1252 departs from Latin-1. 0x81 has no character of
        // its own in the code page and maps to the same number, without which the round trip would
        // lose it.
        QCOMPARE(text.at(0x80), QChar(0x20AC));
        QCOMPARE(text.at(0x9F), QChar(0x0178));
        QCOMPARE(text.at(0x81), QChar(0x81));
        QCOMPARE(text.at(0xE9), QChar(0xE9));
        QCOMPARE(platform::ansi::encode(text), all);
        QVERIFY(!platform::ansi::representable(QChar(0x0151))); // o with double acute
        // Encoding puts a question mark for what it lacks, so the length stays 3; fieldText(),
        // tested next, drops such a character instead.
        QCOMPARE(platform::ansi::encode(QStringLiteral("a\u0151b")), QByteArray("a?b"));
    }

    void fieldTextDropsWhatAFieldCannotHold()
    {
        const QString in = QStringLiteral("a") + QChar(0) + QStringLiteral("b") + QChar(26) +
                           QStringLiteral("c\u0151\u20AC");
        QCOMPARE(platform::ansi::fieldText(in), QStringLiteral("abc\u20AC"));
    }

    void keptText_data()
    {
        using platform::FieldChars;
        QTest::addColumn<QString>("text");
        QTest::addColumn<FieldChars>("chars");
        QTest::addColumn<bool>("oneLine");
        QTest::addColumn<int>("cursor"); // a place in the text
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("keptCursor"); // the same place in what is kept

        const QString all = u8(u8"Пельмени łódź Μαμά 寿司 \U0001F95F e\u0301");
        QTest::newRow("every language") << all << FieldChars::Any << true << 3 << all << 3;
        // Place 4 is just before the c. Two of the four characters ahead of it are dropped, so it
        // becomes place 2.
        QTest::newRow("NUL and byte 26")
            << QStringLiteral("a") + QChar(0) + QStringLiteral("b") + QChar(26) +
                   QStringLiteral("c")
            << FieldChars::Any << false << 4 << QStringLiteral("abc") << 2;
        // The high half is followed by b, each low half comes after something other than a high
        // one, and the last high half ends the text. No two neighbours make a pair, so all four go
        // and the end moves from 6 to 2.
        QTest::newRow("lone halves of a character")
            << QStringLiteral("a") + QChar(0xD83E) + QStringLiteral("b") + QChar(0xDD5F) +
                   QChar(0xDD5F) + QChar(0xD83E)
            << FieldChars::Any << false << 6 << QStringLiteral("ab") << 2;
        // Place 4 lies just after the b; the CR and LF before it are dropped, which leaves 2.
        QTest::newRow("line breaks in a one-line field")
            << QStringLiteral("a\r\nb\nc") << FieldChars::Any << true << 4 << QStringLiteral("abc")
            << 2;
        QTest::newRow("line breaks in a memo") << QStringLiteral("a\r\nb") << FieldChars::Any
                                               << false << 3 << QStringLiteral("a\r\nb") << 3;
        // Invisible characters that make a line show as something else, and their neighbours,
        // which stay.
        const QString disguising = QStringLiteral(
            "a\u0080b\u0085c\u009f\u2028d\u2029e\u202a\u202bf\u202c\u202d\u202eg\u2066\u2067"
            "\u2068\u2069h");
        // Place 5 is just after the c, with two dropped characters before it, so it becomes 3.
        QTest::newRow("disguising characters in a one-line field")
            << disguising << FieldChars::Any << true << 5 << QStringLiteral("abcdefgh") << 3;
        QTest::newRow("disguising characters in a memo")
            << disguising << FieldChars::Any << false << 5 << disguising << 5;
        // Each stands directly outside a dropped range: U+00A0 follows U+009F, U+2027 precedes
        // U+2028, U+202F follows U+202E, U+2065 precedes U+2066 and U+206A follows U+2069. A range
        // one too wide would fail here.
        const QString neighbours = QStringLiteral("\u00a0\u2027\u202f\u2065\u206a");
        QTest::newRow("their neighbours in a one-line field")
            << neighbours << FieldChars::Any << true << 2 << neighbours << 2;
        // The dumpling takes two code units, so place 4 is before the last letter. Of what
        // precedes it only the euro sign is in the code page, which gives 1.
        QTest::newRow("Windows-1252 alone")
            << u8(u8"€ő\U0001F95Fé") << FieldChars::Windows1252 << true << 4 << u8(u8"€é") << 1;
    }

    void keptText()
    {
        QFETCH(QString, text);
        QFETCH(platform::FieldChars, chars);
        QFETCH(bool, oneLine);
        QFETCH(int, cursor);
        QFETCH(QString, kept);
        QFETCH(int, keptCursor);
        // The call rewrites the cursor through the pointer, so the cursor can be compared only
        // afterwards.
        QCOMPARE(platform::keptText(text, chars, oneLine, &cursor), kept);
        QCOMPARE(cursor, keptCursor);
    }

    void typedLimitBindsOnlyUserInput()
    {
        platform::FieldEdit edit;
        edit.setTypedLimit(25);
        const QString loaded(48, QLatin1Char('x'));
        edit.setText(loaded);
        QCOMPARE(edit.text(), loaded); // a load is taken whole

        edit.setText(QString());
        QTest::keyClicks(&edit, QString(30, QLatin1Char('a')));
        QCOMPARE(edit.text().size(), 25);

        // Over the limit: can shrink, cannot grow.
        edit.setText(loaded);
        // With the cursor at the end and nothing marked, Backspace takes exactly one character, 48
        // to 47. That is still above 25, so the letters typed next are refused.
        edit.end(false);
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(edit.text().size(), 47);
        QTest::keyClicks(&edit, QStringLiteral("yz"));
        QCOMPARE(edit.text().size(), 47);

        // A paste takes as much as fits, without the characters a field cannot hold.
        edit.setText(QStringLiteral("12345678901234567890"));
        edit.end(false);
        QApplication::clipboard()->setText(QStringLiteral("ab\u0151\ncdefghij"));
        edit.paste();
        QCOMPARE(edit.text(), QStringLiteral("12345678901234567890ab\u0151cd"));
    }

    // The limit counts characters as a user sees them; what does not fit, or cannot be held,
    // is left out and the status bar says which.
    void typedLimitCountsCharactersAsTheUserSeesThem()
    {
        StatusTexts status;
        platform::FieldEdit edit;
        edit.setTypedLimit(25);
        const QString accented = QStringLiteral("e\u0301"); // e and a combining acute: one
        QApplication::clipboard()->setText(accented.repeated(30));
        edit.paste();
        QCOMPARE(edit.text(), accented.repeated(25));
        // One paste gives one message, though five characters did not fit.
        QCOMPARE(status.texts, QStringList{"This field holds at most 25 characters"});

        edit.setText(QString());
        status.texts.clear();
        const QString dumpling = u8(u8"\U0001F95F");
        // Each dumpling is two code units but counts once, so 25 of them fill the field and only
        // the last is refused.
        typeText(&edit, dumpling.repeated(26));
        QCOMPARE(edit.text(), dumpling.repeated(25));
        QCOMPARE(status.texts, QStringList{"This field holds at most 25 characters"});

        edit.setText(QString());
        status.texts.clear();
        typeText(&edit, u8(u8"Пельмени łódź"));
        QCOMPARE(edit.text(), u8(u8"Пельмени łódź"));
        QCOMPARE(status.texts, QStringList());

        // Of these four only the x can stay. The field then holds 14 characters, well under its
        // limit, so the message is about characters left out, and it comes once for all three.
        QApplication::clipboard()->setText(QStringLiteral("\nx") + QChar(0) + QChar(0xD83E));
        edit.paste();
        QCOMPARE(edit.text(), u8(u8"Пельмени łódźx"));
        QCOMPARE(status.texts, QStringList{kLeftOut});
    }

    // The date holds what its file field can carry back, however its characters look: a flag
    // is one character to the eye and two code points.
    void storedLimitCountsCodePoints()
    {
        StatusTexts status;
        platform::FieldEdit edit;
        edit.setTypedLimit(25);
        edit.setStoredLimit(48);
        // A flag is two code points, four code units. The 25 pasted flags just meet the typed
        // limit but would need 50 code points, so the stored limit of 48 decides and 24 go in.
        const QString flag = u8(u8"\U0001F1F5\U0001F1F1");
        QApplication::clipboard()->setText(flag.repeated(25));
        edit.paste();
        QCOMPARE(edit.text(), flag.repeated(24));
        QCOMPARE(status.texts, QStringList{"This field holds at most 48 characters"});
        // A load is taken whole all the same.
        edit.setText(flag.repeated(40));
        QCOMPARE(edit.text(), flag.repeated(40));
    }

    void memoSpeaksCrLf()
    {
        platform::Memo memo;
        // The no-break space is there because Qt's own toPlainText() turns it into an ordinary
        // blank; the memo has to give it back unchanged.
        memo.setText(QStringLiteral("1 cup flour\r\n2 eggs\xA0!"));
        QCOMPARE(memo.text(), QStringLiteral("1 cup flour\r\n2 eggs\xA0!"));
        // A line break counts as two: the first line takes 0 to 10, CR and LF are 11 and 12, and
        // "eggs" starts at 15.
        memo.select(15, 4);
        QCOMPARE(memo.selectedText(), QStringLiteral("eggs"));
        QCOMPARE(memo.selectionStart(), 15);
        QCOMPARE(memo.selectionLength(), 4);
        memo.select(9, 6); // across the line break
        QCOMPARE(memo.selectedText(), QStringLiteral("ur\r\n2 "));
        memo.replaceSelection(QStringLiteral("X"));
        QCOMPARE(memo.text(), QStringLiteral("1 cup floXeggs\xA0!"));
        // One undo brings back both the removed text and the line break, so a replacement is a
        // single step.
        memo.undo();
        QCOMPARE(memo.text(), QStringLiteral("1 cup flour\r\n2 eggs\xA0!"));
        memo.redo();
        QCOMPARE(memo.text(), QStringLiteral("1 cup floXeggs\xA0!"));

        // A lone LF, a lone CR and a CR LF pair each come back as one CR LF; the pair is not
        // doubled.
        memo.setText(QStringLiteral("a\nb\rc\r\n"));
        QCOMPARE(memo.text(), QStringLiteral("a\r\nb\r\nc\r\n"));
        memo.setText(QString());
        QVERIFY(memo.isEmpty());
        QCOMPARE(memo.text(), QString());
    }

    void memoTakesEveryLanguage()
    {
        StatusTexts status;
        platform::Memo memo;
        typeText(&memo, u8(u8"Пельмени \U0001F95F łódź"));
        QCOMPARE(memo.text(), u8(u8"Пельмени \U0001F95F łódź"));
        // The NUL, byte 26 and the lone low half are dropped while the whole dumpling between x
        // and y stays, with one message for the paste.
        QApplication::clipboard()->setText(u8(u8"x\U0001F95Fy") + QChar(0) + QChar(26) +
                                           QChar(0xDD5F));
        memo.paste();
        QCOMPARE(memo.text(), u8(u8"Пельмени \U0001F95F łódźx\U0001F95Fy"));
        QCOMPARE(status.texts, QStringList{kLeftOut});
    }

    void memoOfOneCodePageDropsWhatItLacks()
    {
        StatusTexts status;
        platform::Memo memo;
        // A memo takes every language unless told otherwise, so the narrower set has to be chosen
        // before anything is typed.
        memo.setChars(platform::FieldChars::Windows1252);
        typeText(&memo, QStringLiteral("ab\u0151c"));
        QCOMPARE(memo.text(), QStringLiteral("abc"));
        QCOMPARE(status.texts, QStringList{kLeftOut});
        QApplication::clipboard()->setText(QStringLiteral("x\u0151y\u20AC"));
        memo.paste();
        QCOMPARE(memo.text(), QStringLiteral("abcxy\u20AC"));
        // The list is not cleared between the two steps: one message is from the typing and one
        // from the paste.
        QCOMPARE(status.texts, QStringList({kLeftOut, kLeftOut}));
    }

    // Offsets count UTF-16 code units, and one that falls inside a character stands for the
    // place before it, as one inside a line break does.
    void memoSelectionsNeverSplitACharacter()
    {
        platform::Memo memo;
        const QString dumpling = u8(u8"\U0001F95F");
        // In code units the dumpling is 0 and 1, the space 2, a 3, the line break 4 and 5, b 6,
        // the second dumpling 7 and 8, and c 9.
        memo.setText(dumpling + QStringLiteral(" a\r\nb") + dumpling + QStringLiteral("c"));
        memo.select(0, 2);
        QCOMPARE(memo.selectedText(), dumpling);
        // The end is reckoned from the offset as given, 1 + 3 = 4, and the start then moves back
        // to 0, so the length reads 4 rather than 3.
        memo.select(1, 3); // from inside the first character to the space after it
        QCOMPARE(memo.selectedText(), dumpling + QStringLiteral(" a"));
        QCOMPARE(memo.selectionStart(), 0);
        QCOMPARE(memo.selectionLength(), 4);
        // The end, 8, falls inside the dumpling and moves back to 7, which leaves an empty
        // selection at its start.
        memo.select(7, 1); // ends inside the second character
        QCOMPARE(memo.selectedText(), QString());
        QCOMPARE(memo.selectionStart(), 7);
        memo.select(7, 2);
        memo.replaceSelection(u8(u8"łódź"));
        QCOMPARE(memo.text(), dumpling + QStringLiteral(" a\r\nb") + u8(u8"łódźc"));
        // Four letters replace the two code units at 7, and the cursor is left after them, at 11.
        QCOMPARE(memo.selectionStart(), 11);
    }

    void execValueQuotesAsDesktopEntriesRequire_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/opt/m/marjolet"
                               << "\"/opt/m/marjolet\"";
        QTest::newRow("blank") << "/opt/my apps/marjolet"
                               << "\"/opt/my apps/marjolet\"";
        // A single percent sign would start a field code in an Exec line, so a literal one is
        // doubled.
        QTest::newRow("percent") << "/opt/100%/marjolet"
                                 << "\"/opt/100%%/marjolet\"";
        // Two layers of escaping meet here. Quoting puts a backslash before the quote and the
        // dollar sign, and the entry's string rules then double that backslash, so each has two
        // before it in the file.
        QTest::newRow("quote and dollar") << "/opt/a\"$b/marjolet"
                                          << "\"/opt/a\\\\\"\\\\$b/marjolet\"";
        // Quoting makes two of the one backslash and the string rules make four; execProgram() has
        // to undo both layers.
        QTest::newRow("backslash") << "/opt/a\\b/m"
                                   << "\"/opt/a\\\\\\\\b/m\"";
    }

    void execValueQuotesAsDesktopEntriesRequire()
    {
        QFETCH(QString, path);
        QFETCH(QString, exec);
        QCOMPARE(platform::execValue(path), exec);
        QCOMPARE(platform::execProgram(exec), path);
    }

    void applicationPathEntryWrittenOnlyWhenItDiffers()
    {
        TestProgramDir dir;
        const QString entry = dir.applications() + QStringLiteral("/marjolet.desktop");
        platform::registerApplicationPath(QStringLiteral("/opt/Marjolet/marjolet"));
        const QByteArray first = readBytes(entry);
        QVERIFY(first.contains("Exec=\"/opt/Marjolet/marjolet\"\n"));

        // Differs only in letter case: left alone.
        writeBytes(entry, "[Desktop Entry]\nExec=\"/OPT/marjolet/MARJOLET\"\n");
        // Writing the entry again would bring back the path's own letter case, so unchanged bytes
        // show that nothing was written.
        platform::registerApplicationPath(QStringLiteral("/opt/Marjolet/marjolet"));
        QCOMPARE(readBytes(entry),
                 QByteArray("[Desktop Entry]\nExec=\"/OPT/marjolet/MARJOLET\"\n"));

        platform::registerApplicationPath(QStringLiteral("/elsewhere/marjolet"));
        QVERIFY(readBytes(entry).contains("Exec=\"/elsewhere/marjolet\"\n"));
    }

    // A fresh system has no applications folder: it is made, as the system's folders are.
    void applicationPathFolderIsMadeWhenMissing()
    {
        TestProgramDir dir;
        const QString apps = dir.applications() + QStringLiteral("/share/applications");
        platform::setApplicationsDirForTesting(apps);
        // This mask would cut a folder made with 0755 down to 0700, so finding 0755 below shows
        // that the mode does not depend on the user's mask. The mask belongs to the whole process
        // and is put back at once.
        const mode_t umask = ::umask(077);
        platform::registerApplicationPath(QStringLiteral("/opt/Marjolet/marjolet"));
        ::umask(umask);
        struct stat st
        {
        };
        QCOMPARE(::stat(QFile::encodeName(apps).constData(), &st), 0);
        // st_mode also holds the file's type, which the mask removes before the permissions are
        // compared.
        QCOMPARE(st.st_mode & 07777, mode_t(0755));
        QVERIFY(readBytes(apps + QStringLiteral("/marjolet.desktop"))
                    .contains("Exec=\"/opt/Marjolet/marjolet\"\n"));
    }

    // An installed program's own entry, beside its bin folder, is left to speak for it: no
    // second entry is written, and an old one is not rewritten.
    void installedProgramWritesNoEntry()
    {
        TestProgramDir dir;
        const QString prefix = dir.path() + QStringLiteral("/usr");
        const QString program = prefix + QStringLiteral("/bin/marjolet");
        // The path is worked out from the program's place alone: neither folder nor entry has been
        // made yet.
        QCOMPARE(platform::installedEntry(program),
                 prefix + QStringLiteral("/share/applications/org.example.Marjolet.desktop"));
        QVERIFY(QDir().mkpath(prefix + QStringLiteral("/share/applications")));
        writeBytes(platform::installedEntry(program), "[Desktop Entry]\nExec=marjolet %F\n");
        platform::registerApplicationPath(program);
        QVERIFY(!QFile::exists(dir.applications() + QStringLiteral("/marjolet.desktop")));
        // This entry names another program path, which would be replaced if the program had no
        // installed entry of its own.
        const QString old = dir.applications() + QStringLiteral("/marjolet.desktop");
        writeBytes(old, "[Desktop Entry]\nExec=\"/opt/Marjolet/marjolet\"\n");
        platform::registerApplicationPath(program);
        QCOMPARE(readBytes(old), QByteArray("[Desktop Entry]\nExec=\"/opt/Marjolet/marjolet\"\n"));
        QCOMPARE(readBytes(platform::installedEntry(program)),
                 QByteArray("[Desktop Entry]\nExec=marjolet %F\n"));
    }

    void applicationPathWithoutRightsIsSkippedSilently()
    {
        TestProgramDir dir;
        const QString apps = dir.applications() + QStringLiteral("/locked");
        ReadOnlyDir locked(apps);
        // The checks below mean something only if writing is really refused, so where that cannot
        // be arranged the test is skipped with the reason.
        if (!locked.ok())
            QSKIP(qPrintable(locked.why()));
        platform::setApplicationsDirForTesting(apps);
        platform::registerApplicationPath(QStringLiteral("/opt/Marjolet/marjolet"));
        QVERIFY(!QFile::exists(apps + QStringLiteral("/marjolet.desktop")));
        // Nor can the folder be made where it is missing.
        platform::setApplicationsDirForTesting(apps + QStringLiteral("/applications"));
        platform::registerApplicationPath(QStringLiteral("/opt/Marjolet/marjolet"));
        QVERIFY(!QFileInfo::exists(apps + QStringLiteral("/applications")));
    }

    void hintParts_data()
    {
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QString>("status");
        QTest::newRow("two parts") << "Open...|Open an existing file"
                                   << "Open..."
                                   << "Open an existing file";
        // Without a bar the whole hint serves as both the tip and the status text.
        QTest::newRow("one part") << "Exit Marjolet"
                                  << "Exit Marjolet"
                                  << "Exit Marjolet";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }

    void hintParts()
    {
        QFETCH(QString, hint);
        QFETCH(QString, tip);
        QFETCH(QString, status);
        QCOMPARE(platform::hints::shortPart(hint), tip);
        QCOMPARE(platform::hints::longPart(hint), status);
    }
};

// Makes the QApplication that the widgets, the clipboard and the filter in StatusTexts need.
QTEST_MAIN(TestPlatform)
#include "test_platform.moc"
