// Recipe files from outside the program's dialogs: the command line that names them, and the
// main window opening them as Open does.

#include "MainTests.h"

#include "app/CommandLine.h"

#include <QDropEvent>
#include <QMimeData>

using app::CommandLine;
Q_DECLARE_METATYPE(CommandLine::Action)

namespace {

const QByteArray kSoup("\0\0Soup\0\0Leek\0\0Stir\0\0\0\0", 22);

// Drags `data` over the main window and drops it there, as a file manager does; whether the
// window took the drop.
bool drop(TMainForm& form, QMimeData& data)
{
    const QPoint at(form.width() / 2, form.height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &dropped);
    QCoreApplication::processEvents();
    return dropped.isAccepted();
}

} // namespace

class TestMainFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { platform::help::install(*qApp); }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<CommandLine::Action>("action");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("refusal");
        using A = CommandLine::Action;
        const QString unknownX = QStringLiteral(
            "marjolet: unknown option '-x'\nTry 'marjolet --help' for more information.\n");
        QTest::newRow("none") << QStringList() << A::Run << QStringList() << QString();
        QTest::newRow("relative and absolute files, in order")
            << QStringList{"tea.txt", "/r/soup.txt", "../b/./pie.txt"} << A::Run
            << QStringList{"/home/ann/tea.txt", "/r/soup.txt", "/home/b/pie.txt"} << QString();
        QTest::newRow("a file with blanks and quotes")
            << QStringList{"Grandma's \"Famous\" Cookies.txt"} << A::Run
            << QStringList{"/home/ann/Grandma's \"Famous\" Cookies.txt"} << QString();
        QTest::newRow("help") << QStringList{"tea.txt", "--help"} << A::Help << QStringList()
                              << QString();
        QTest::newRow("short help") << QStringList{"-h"} << A::Help << QStringList() << QString();
        QTest::newRow("version") << QStringList{"--version", "tea.txt"} << A::Version
                                 << QStringList() << QString();
        QTest::newRow("files after -- may look like options")
            << QStringList{"--", "--help", "-x"} << A::Run
            << QStringList{"/home/ann/--help", "/home/ann/-x"} << QString();
        QTest::newRow("unknown option refuses, opening nothing")
            << QStringList{"tea.txt", "-x", "-y"} << A::Refuse << QStringList() << unknownX;
        QTest::newRow("Qt's own options are Qt's")
            << QStringList{"-platform",      "xcb",      "tea.txt", "-reverse",
                           "--style=fusion", "-display", ":1",      "-title"}
            << A::Run << QStringList{"/home/ann/tea.txt"} << QString();
        QTest::newRow("a lone dash is a file")
            << QStringList{"-"} << A::Run << QStringList{"/home/ann/-"} << QString();
    }

    void commandLine()
    {
        QFETCH(QStringList, args);
        const CommandLine line = app::parseCommandLine(args, QStringLiteral("/home/ann"));
        QTEST(line.action, "action");
        QTEST(line.files, "files");
        QTEST(line.refusal, "refusal");
    }

    void helpAndVersionTexts()
    {
        QCOMPARE(app::versionText(), QStringLiteral("Marjolet 0.9b\n"));
        QVERIFY(app::usageText().startsWith(QLatin1String("Usage: marjolet [FILE...]\n")));
    }

    // Each file as Open does: bound to its file, the boxes of Open for what is not a recipe or
    // cannot be read, and the files after those still opened.
    void filesOpenAsOpenDoes()
    {
        MainFixture m;
        writeBytes(m.dir.file("tea.txt"), kTea);
        writeBytes(m.dir.file("notes.txt"), "not a recipe");
        writeBytes(m.dir.file("soup.txt"), kSoup);
        m.dialogs.answer(platform::Answer::Ok);
        m.dialogs.answer(platform::Answer::Ok);
        m.form->openFiles({m.dir.file("tea.txt"), m.dir.file("notes.txt"),
                           m.dir.file("missing.txt"), m.dir.file("soup.txt")});
        QCOMPARE(m.dialogs.messages(), QStringList({kInvalid, kCannotRead}));
        QStringList captions;
        for (TMDIChild* w : m.form->documents().windows())
            captions << w->caption() + QLatin1Char('=') + w->Label6;
        // A file that cannot be read leaves an empty window bound to nothing, as Open does.
        QCOMPARE(captions, QStringList({"Tea=" + m.dir.file("tea.txt"), "=",
                                        "Soup=" + m.dir.file("soup.txt")}));
        QCOMPARE(m.active()->caption(), QStringLiteral("Soup"));
        QCOMPARE(m.fields(m.active()), QStringList({"", "Soup", "Leek", "Stir", ""}));
    }

    // Files dropped from the file manager open as Open does; a drag of anything else (text, a
    // web address among the files) is not taken.
    void droppedFilesOpen()
    {
        MainFixture m;
        writeBytes(m.dir.file("tea.txt"), kTea);
        writeBytes(m.dir.file("notes.txt"), "not a recipe");
        writeBytes(m.dir.file("soup.txt"), kSoup);
        QMimeData text;
        text.setText(m.dir.file("tea.txt"));
        QVERIFY(!drop(*m.form, text));
        QMimeData mixed;
        mixed.setUrls({QUrl::fromLocalFile(m.dir.file("tea.txt")),
                       QUrl(QStringLiteral("https://example.org/tea.txt"))});
        QVERIFY(!drop(*m.form, mixed));
        QCOMPARE(m.windows(), 0);

        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(m.dir.file("tea.txt")),
                       QUrl::fromLocalFile(m.dir.file("notes.txt")),
                       QUrl::fromLocalFile(m.dir.file("soup.txt"))});
        m.dialogs.answer(platform::Answer::Ok);
        QVERIFY(drop(*m.form, files));
        QCOMPARE(m.dialogs.messages(), QStringList({kInvalid}));
        QStringList bound;
        for (TMDIChild* w : m.form->documents().windows())
            bound << w->Label6;
        QCOMPARE(bound, QStringList({m.dir.file("tea.txt"), m.dir.file("soup.txt")}));
    }

    // Twelve files: ten open, the limit's box comes once, and the last two stay unopened.
    void tenAtMostAndOneBox()
    {
        MainFixture m;
        QStringList paths;
        for (int i = 0; i < 12; ++i) {
            paths << m.dir.file(QStringLiteral("tea%1.txt").arg(i));
            writeBytes(paths.last(), kTea);
        }
        m.dialogs.answer(platform::Answer::Ok);
        m.form->openFiles(paths);
        QCOMPARE(m.dialogs.messages(), QStringList({kTooMany}));
        QCOMPARE(m.windows(), 10);
        QCOMPARE(m.active()->Label6, paths[9]);
    }
};

QTEST_MAIN(TestMainFiles)
#include "test_files.moc"
