// Every file the program keeps text in (a recipe, mail.ini, mailserver.ini, printstyle.ini)
// writes the same text in the same form, byte for byte, and reads it back unchanged:
// Windows-1252 when every character fits and the file does not begin as the byte-order mark
// does, else UTF-8 behind the mark. (mjl.ini holds three digits and no text.)

#include "ScriptedDialogs.h"
#include "TestEnv.h"

#include "mail/MailIni.h"
#include "mail/ServerSettings.h"
#include "platform/IoError.h"
#include "platform/TextFileFormat.h"
#include "print/PrintStyleFile.h"
#include "recipe/RecipeFile.h"

#include <QtTest>
#include <functional>

namespace {

const QByteArray kMark = "\xEF\xBB\xBF";

// The bytes of a literal that holds NULs, without its terminating NUL.
template <qsizetype N> QByteArray withNuls(const char (&data)[N])
{
    return QByteArray(data, N - 1);
}

// One kind of file: where the text goes, the file's bytes around the text's own, and the text
// read back from a file.
struct FileKind
{
    const char* name;
    bool textBeginsTheFile;
    QByteArray before; // the bytes between the mark (if any) and the text's
    QByteArray after;
    std::function<QByteArray(const QString& text, const TestProgramDir& dir)> write;
    std::function<QString(const QByteArray& bytes, const TestProgramDir& dir)> read;
};

QList<FileKind> fileKinds()
{
    return {
        {"recipe", true, QByteArray(), withNuls("\0\0Tea\0\0Water\0\0Boil\0\0Gran\0\0"),
         [](const QString& text, const TestProgramDir&) {
             return recipe::recipeBytes({.date = text,
                                         .name = QStringLiteral("Tea"),
                                         .ingredients = QStringLiteral("Water"),
                                         .directions = QStringLiteral("Boil"),
                                         .from = QStringLiteral("Gran")});
         },
         [](const QByteArray& bytes, const TestProgramDir&) {
             recipe::RecipeFields fields;
             if (recipe::parseRecipe(bytes, fields) != recipe::ReadOutcome::Loaded)
                 return QStringLiteral("(not a recipe)");
             return fields.date;
         }},
        {"mail.ini", true, QByteArray(),
         "\r\ncook@example.org\r\nfriend@example.net\r\nAnn\r\nBob\r\n",
         [](const QString& text, const TestProgramDir& dir) {
             const QString path = dir.file(QStringLiteral("mail.ini"));
             if (!mail::writeMailIni(path, {.server = text,
                                            .fromAddress = QStringLiteral("cook@example.org"),
                                            .toAddress = QStringLiteral("friend@example.net"),
                                            .fromName = QStringLiteral("Ann"),
                                            .toName = QStringLiteral("Bob")}))
                 return QByteArray("(not written)");
             return readBytes(path);
         },
         [](const QByteArray& bytes, const TestProgramDir& dir) {
             const QString path = dir.file(QStringLiteral("mail.ini"));
             writeBytes(path, bytes);
             return mail::readMailIni(path).value_or(mail::MailSettings{}).server;
         }},
        {"mailserver.ini", false, "587\r\nSTARTTLS\r\nPassword\r\n", "\r\n",
         [](const QString& text, const TestProgramDir& dir) {
             const QString path = dir.file(QStringLiteral("mailserver.ini"));
             if (!mail::writeServerSettings(path, {.port = 587,
                                                   .security = mail::Security::StartTls,
                                                   .authentication = mail::Authentication::Password,
                                                   .userName = text}))
                 return QByteArray("(not written)");
             return readBytes(path);
         },
         [](const QByteArray& bytes, const TestProgramDir& dir) {
             const QString path = dir.file(QStringLiteral("mailserver.ini"));
             writeBytes(path, bytes);
             return mail::readServerSettings(path).value_or(mail::ServerSettings{}).userName;
         }},
        {"printstyle.ini", true, QByteArray(), "\r\n#000000\r\n12\r\nNormal\r\n",
         [](const QString& text, const TestProgramDir& dir) {
             const QString path = dir.file(QStringLiteral("printstyle.ini"));
             print::PrintStyle style;
             style.PrintFontName = text;
             ScriptedDialogs dialogs;
             print::writePrintStyleFile(path, style, dialogs);
             return readBytes(path);
         },
         [](const QByteArray& bytes, const TestProgramDir& dir) {
             const QString path = dir.file(QStringLiteral("printstyle.ini"));
             writeBytes(path, bytes);
             const std::optional<print::PrintStyle> style = print::readPrintStyleFile(path);
             return style ? style->PrintFontName : QStringLiteral("(no print style)");
         }},
    };
}

} // namespace

class TestTextFiles : public QObject
{
    Q_OBJECT

private slots:
    // Each text as each file holds it, and back.
    void sameFormInEveryFile_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        // The text's bytes in Windows-1252 (or in UTF-8 where it needs UTF-8), and whether the
        // file is UTF-8 behind the mark: always, or only where the text begins the file.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<bool>("utf8AtTheStart");

        struct Case
        {
            const char* name;
            QString text;
            QByteArray bytes;
            bool utf8;
            bool utf8AtTheStart;
        };
        const Case cases[] = {
            {"plain ASCII", QStringLiteral("Arial"), "Arial", false, false},
            {"Windows-1252 letters", QStringLiteral("Caf\u00E9 \u20AC \u0153"), "Caf\xE9 \x80 \x9C",
             false, false},
            // In Windows-1252 these three characters are the mark's very bytes: at the start of
            // a file they would read back as UTF-8 without them.
            {"begins as the mark does", QStringLiteral("\u00EF\u00BB\u00BFArial"),
             "\xEF\xBB\xBF"
             "Arial",
             false, true},
            {"the mark's look inside", QStringLiteral("A\u00EF\u00BB\u00BF"), "A\xEF\xBB\xBF",
             false, false},
            {"beyond Windows-1252", QStringLiteral("\u0141\u00F3d\u017A"),
             "\xC5\x81\xC3\xB3"
             "d\xC5\xBA",
             true, true},
            // A zero-width no-break space is a character of the text, not a second mark to skip.
            {"a character U+FEFF first", QStringLiteral("\uFEFFArial"),
             "\xEF\xBB\xBF"
             "Arial",
             true, true},
            {"beyond the basic plane", QStringLiteral("Dumpling \U0001F95F"),
             "Dumpling \xF0\x9F\xA5\x9F", true, true},
        };
        const QList<FileKind> kinds = fileKinds();
        for (int k = 0; k < kinds.size(); ++k) {
            for (const Case& c : cases)
                QTest::addRow("%s, %s", kinds[k].name, c.name)
                    << k << c.text << c.bytes << c.utf8 << c.utf8AtTheStart;
        }
    }
    void sameFormInEveryFile()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, utf8);
        QFETCH(bool, utf8AtTheStart);
        const FileKind file = fileKinds()[kind];
        TestProgramDir dir;
        const bool marked = utf8 || (utf8AtTheStart && file.textBeginsTheFile);
        const QByteArray textBytes = marked && !utf8 ? text.toUtf8() : bytes;
        const QByteArray written = file.write(text, dir);
        QCOMPARE(written, (marked ? kMark : QByteArray()) + file.before + textBytes + file.after);
        QCOMPARE(file.read(written, dir), text);
    }

    // Behind the mark every byte must be well-formed UTF-8: such a file is refused as each file
    // refuses what it cannot read, never read with characters put in the place of its bytes.
    void brokenUtf8BehindTheMark_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("a lone continuation byte") << QByteArray("\x80");
        QTest::newRow("a character cut short") << QByteArray("\xC3");
        QTest::newRow("an overlong form") << QByteArray("\xC0\xAF");
        QTest::newRow("an encoded surrogate") << QByteArray("\xED\xA0\x80");
        QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80");
    }
    void brokenUtf8BehindTheMark()
    {
        QFETCH(QByteArray, bytes);
        const QByteArray text = "A" + bytes;
        QCOMPARE(platform::TextFileFormat::decodeFile(kMark + text), std::nullopt);
        // Windows-1252 reads every byte.
        QCOMPARE(platform::TextFileFormat::decodeFile(text).has_value(), true);

        TestProgramDir dir;
        const QList<FileKind> kinds = fileKinds();
        QCOMPARE(kinds[0].read(kMark + text + kinds[0].after, dir),
                 QStringLiteral("(not a recipe)"));
        QVERIFY_THROWS_EXCEPTION(platform::IoError,
                                 kinds[1].read(kMark + text + kinds[1].after, dir));
        // mailserver.ini: the line that cannot be read keeps its default, the others hold.
        writeBytes(dir.file(QStringLiteral("mailserver.ini")),
                   kMark + kinds[2].before + text + kinds[2].after);
        const mail::ServerSettings server =
            mail::readServerSettings(dir.file(QStringLiteral("mailserver.ini"))).value();
        QCOMPARE(server, (mail::ServerSettings{.port = 587,
                                               .security = mail::Security::StartTls,
                                               .authentication = mail::Authentication::Password,
                                               .userName = QString()}));
        QCOMPARE(kinds[3].read(kMark + text + kinds[3].after, dir),
                 QStringLiteral("(no print style)"));
    }
};

QTEST_MAIN(TestTextFiles)
#include "test_textfiles.moc"
