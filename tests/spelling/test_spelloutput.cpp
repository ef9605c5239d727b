// What leaves a recipe window with misspelled words underlined: the saved file, the printed
// page and the e-mail carry the text as typed, and no underline.

#include "Fixture.h"
#include "MailTests.h"
#include "RealSmtpServer.h"
#include "SpellingTests.h"

#include "mail/mail1.h"
#include "platform/FieldEdit.h"
#include "platform/Memo.h"
#include "spelling/Speller.h"

#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

using namespace spellingtest;

namespace {

// The tests below spell out these texts in their expected file, page and mail, and shown() holds
// the positions of the unknown words, so a change here must be carried to all of them.
const recipe::RecipeFields kMisspelled{.date = QStringLiteral("1 Mai"),
                                       .name = QStringLiteral("Tomatos sallad"),
                                       .ingredients = QStringLiteral("watter\r\nsalt"),
                                       .directions = QStringLiteral("Boyl the watter"),
                                       .from = QStringLiteral("Grandmaa")};

// A failure comes back as a one-entry list holding the program's error output, so the caller's
// QCOMPARE fails and prints the reason.
QStringList run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    // The wait is also false when the program could not be started, so a missing tool is reported
    // here too.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {program + QStringLiteral(" failed: ") +
                QString::fromLocal8Bit(p.readAllStandardError())};
    // pdftotext ends each page with a form feed, which would otherwise count as a line of its own.
    // Empty lines are dropped, so a program that prints nothing gives an empty list.
    return QString::fromUtf8(p.readAllStandardOutput())
        .remove(QLatin1Char('\f'))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A literal's bytes, its NULs included.
template <std::size_t N> QByteArray bytes(const char (&literal)[N])
{
    // N counts the terminating NUL, hence N - 1. Without a length, QByteArray would stop at the
    // first NUL inside the literal.
    return QByteArray(literal, N - 1);
}

// Pixels of the picture that are red well above their green and blue.
int redPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The comparison adds 0 or 1. White, grey and black give a difference of 0 and are not
            // counted; pure red gives 255 and is.
            n += c.red() - std::max(c.green(), c.blue()) > 60;
        }
    }
    return n;
}

// Members are destroyed in reverse order, so the main window goes before the dictionary folder is
// removed.
struct Underlined
{
    QTemporaryDir dictionaries;
    MainFixture m;
    TMDIChild* w = nullptr;

    // A window with kMisspelled in it, every unknown word underlined.
    Underlined()
    {
        writeDictionary(dictionaries.path(), QStringLiteral("en_GB"), kEnglish);
        m.form->documents().speller().setFolders({dictionaries.path()});
        m.show();
        // Lines are checked on the event loop, so the underlines may not be there yet on return;
        // each test first waits for shown().
        w = m.newRecipe(kMisspelled);
    }
    bool shown() const
    {
        using Lines = QList<QList<std::pair<int, int>>>;
        // One list per line, each pair a start and a length: in "Boyl the watter" the words at 0
        // and 9 are unknown, and "salt" leaves its line empty. A null window gives false, not a
        // crash.
        return w && underlines(*w->Memo1) == Lines({{{0, 6}}, {}}) &&
               underlines(*w->Memo2) == Lines({{{0, 4}, {9, 6}}}) &&
               !redColumns(*w->Edit2).isEmpty() && !redColumns(*w->Edit3).isEmpty();
    }
};

} // namespace

class TestSpellOutput : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
    }

    void savedFileHoldsTheTextAsTyped()
    {
        Underlined u;
        QTRY_VERIFY(u.shown());
        const QString path = u.m.dir.file("Tomatos sallad.txt");
        u.m.dialogs.answerSave(path);
        u.m.trigger("FileSaveItem");
        // Every field is followed by two NULs, the last one included.
        QCOMPARE(readBytes(path), bytes("1 Mai\0\0Tomatos sallad\0\0watter\r\nsalt\0\0"
                                        "Boyl the watter\0\0Grandmaa\0\0"));
        // The underlines outlasted the save, so the file was not clean merely because they had
        // gone.
        QVERIFY(u.shown());
    }

    // The page as exported, which is the page as printed: the text as typed, and no red on it.
    void printedPageHoldsTheTextAndNoUnderline()
    {
        Underlined u;
        QTRY_VERIFY(u.shown());
        const QString pdf = u.m.dir.file("out.pdf");
        u.m.dialogs.answerSave(pdf);
        u.m.trigger("ExportPdf1");
        QCOMPARE(run("pdftotext", {pdf, "-"}),
                 QStringList({"Tomatos sallad (1 Mai) from: Grandmaa", "Ingredients: watter",
                              "salt", "Directions: Boyl the watter"}));
        const QString png = u.m.dir.file("page");
        // With -singlefile the picture is named page.png, without a page number. Success prints
        // nothing, hence the empty list.
        QCOMPARE(run("pdftoppm", {"-png", "-r", "100", "-singlefile", pdf, png}), QStringList());
        const QImage page(png + ".png");
        // A null image has no pixels, so the count of red ones below would be 0 and pass.
        QVERIFY(!page.isNull());
        QCOMPARE(redPixels(page), 0);
    }

    // The e-mail, as a real SMTP server received it.
    void mailedRecipeHoldsTheTextAsTyped()
    {
        RealSmtpServer server;
        QVERIFY2(server.port() != 0, "aiosmtpd did not start");
        Underlined u;
        QTRY_VERIFY(u.shown());
        u.m.form->mailDialog().setSmtpOptionsForTesting(dialogtest::optionsFor(server.port()));
        // Set up before the trigger, since the dialog is filled in and sent while the menu command
        // is still running.
        whenModal([&](QWidget* dialog) {
            const QString values[] = {"127.0.0.1", "ann@example.org", "bob@example.net", "Ann",
                                      "Bob"};
            for (int i = 0; i < 5; ++i)
                dialog->findChild<platform::FieldEdit*>(QStringLiteral("Edit%1").arg(i + 1))
                    ->setText(values[i]);
            QTest::mouseClick(dialog->findChild<QPushButton*>("Button1"), Qt::LeftButton);
        });
        u.m.trigger("Emailthisrecipetoafriend1");
        QCOMPARE(server.count(), 1);
        const QByteArray message = server.stored(1);
        // The headers end at the first empty line, and the 4 skips its two line ends. The body
        // itself opens with an empty line.
        QCOMPARE(message.mid(message.indexOf("\r\n\r\n") + 4),
                 QByteArray("\r\nRecipe from Marjolet\r\n"
                            "Tomatos sallad (1 Mai) from Grandmaa\r\n"
                            "Ingredients:\r\nwatter\r\nsalt\r\n"
                            "Directions:\r\nBoyl the watter\r\n"));
        QVERIFY(u.shown());
    }
};

QTEST_MAIN(TestSpellOutput)
#include "test_spelloutput.moc"
