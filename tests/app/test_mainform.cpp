/*
 * Drives the main form through its commands, buttons and keys, and checks the recipe windows, the
 * files on disk and the dialogs that were asked for. A test usually builds a MainFixture, which
 * supplies a program directory, a form and scripted dialogs, then queues answers, triggers a
 * command and compares the results. Answers have to be queued first, because the command asks for
 * them while it runs. Dialogs that are real widgets are handled by a whenModal callback,
 * registered before the command for the same reason. Hints and help are state of the whole
 * process, shared by the tests.
 */
#include "Fixture.h"

#include "platform/IoError.h"
#include "platform/ProgramDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStatusTipEvent>

namespace {

// The word before the colon is part of what messages() returns for a message box, so comparing
// with these texts also checks which sort of message was shown.
const QString kTooMany =
    QStringLiteral("Error: Too many windows open, please close one before trying this operation "
                   "again.");
const QString kAskSave = QStringLiteral("Confirm: Do you wish to save your changes?");
const QString kCannotSave = QStringLiteral("Error: An error occurred while saving.");
const QString kInvalid =
    QStringLiteral("Error: File cannot be opened!  Invalid format (it may not be an MJL record).");
const QString kCannotRead =
    QStringLiteral("Error: File could not be read from!  Please make sure the file exists.");
const QString kCannotWriteIni = QStringLiteral(
    "Error: File could not be written to!  Please make sure you have enough drive space.");

// A recipe file holds date, name, ingredients, directions and source in that order, each ended by
// two NUL bytes. Here the first and last are empty. The length is given because the text contains
// NULs and would otherwise end at the first: 2 + 3 + 2 + 11 + 2 + 4 + 4 = 28.
const QByteArray kTea("\0\0Tea\0\0Water\r\nMint\0\0Boil\0\0\0\0", 28);

// Asks the action rather than a widget, so it gives an answer even when the form has not been
// shown. The name must exist, as the result of item() is used without a check.
bool visible(TMainForm& f, const char* name)
{
    return f.item(QLatin1String(name))->isVisible();
}

// Reads the state that the menu entry takes from its action, with no need to open the menu. The
// same condition on the name holds.
bool enabled(TMainForm& f, const char* name)
{
    return f.item(QLatin1String(name))->isEnabled();
}

} // namespace

class TestMainForm : public QObject
{
    Q_OBJECT
private slots:
    // Installed once, before the first form is built. The F1 tests read back from it which topic
    // was asked for and what was shown.
    void initTestCase() { platform::help::install(*qApp); }

    void firstRunStartsWithEverythingOnAndOnlyFileAndHelp()
    {
        MainFixture m;
        // The directory had no mjl.ini, so start-up has written the defaults itself: one digit
        // each for toolbar, hints and status bar, in that order.
        QCOMPARE(readBytes(m.dir.file("mjl.ini")), QByteArray("111"));
        QCOMPARE(m.form->windowTitle(), QStringLiteral("Marjolet  Ver 0.9b"));
        // The form isn't shown in this test, so isVisible would be false for its children in any
        // case. isHidden tells whether the panel itself was switched off.
        QVERIFY(!m.form->SpeedPanel->isHidden());
        QVERIFY(!m.form->StatusBar->isHidden());
        QVERIFY(platform::hints::enabled());
        QCOMPARE(platform::hints::showDelay(), 500);
        // This is the first-run value. When an existing mjl.ini has the hints on, the delay is
        // 5000 instead, as the rows of viewSettingsAreReadLeniently show.
        QCOMPARE(platform::hints::hideDelay(), 2500);
        for (const char* mark : {"toolbar", "Hints1", "StatusBar1"})
            QVERIFY(m.form->item(QLatin1String(mark))->isChecked());

        // Used before the first window opens and again after the last one closes, so the form must
        // take the window commands away again and not merely start without them.
        auto noWindowState = [&] {
            for (const char* menu : {"File1", "Help1", "File2", "Help2"})
                QVERIFY2(visible(*m.form, menu), menu);
            for (const char* menu :
                 {"Edit", "Internet1", "Window1", "Edit1", "Internet2", "Window2"})
                QVERIFY2(!visible(*m.form, menu), menu);
            for (const char* item : {"FileCloseItem", "FileSaveItem", "FileSaveAsItem", "Print1",
                                     "Close1", "Save1", "SaveAs1", "Print2"})
                QVERIFY2(!enabled(*m.form, item), item);
            for (const char* b : {"SaveBtn", "SpeedButton2", "SpeedButton5", "SpeedButton6",
                                  "SpeedButton7", "SpeedButton8"})
                QVERIFY2(!m.button(b)->isEnabled(), b);
            for (const char* b : {"SpeedButton1", "OpenBtn", "SpeedButton3", "SpeedButton4",
                                  "SpeedButton13", "ExitBtn"})
                QVERIFY2(m.button(b)->isEnabled(), b);
        };
        noWindowState();

        m.trigger("FileNewItem");
        for (const char* menu : {"Edit", "Internet1", "Window1", "Edit1", "Internet2", "Window2"})
            QVERIFY2(visible(*m.form, menu), menu);
        for (const char* item : {"FileCloseItem", "FileSaveItem", "FileSaveAsItem", "Print1",
                                 "Close1", "Save1", "SaveAs1", "Print2"})
            QVERIFY2(enabled(*m.form, item), item);
        for (const char* b : {"SaveBtn", "SpeedButton2", "SpeedButton5", "SpeedButton6",
                              "SpeedButton7", "SpeedButton8"})
            QVERIFY2(m.button(b)->isEnabled(), b);

        m.trigger("FileCloseItem");
        QCOMPARE(m.windows(), 0);
        noWindowState();
        // Closing an empty recipe that was never typed in asks nothing.
        QVERIFY(m.dialogs.shown.isEmpty());
    }

    void menusCarryTheirCaptionsShortcutsAndHints_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<QString>("hint");
        QTest::newRow("New") << "FileNewItem"
                             << "&New"
                             << "Ctrl+N"
                             << "Create a new file";
        QTest::newRow("New, pop-up") << "New1"
                                     << "&New"
                                     << "Ctrl+N"
                                     << "Create a new file";
        QTest::newRow("Save As") << "FileSaveAsItem"
                                 << "Save &As..."
                                 << "Ctrl+A"
                                 << "Save current file as...";
        QTest::newRow("Printer Setup") << "PrinterSetup3"
                                       << "P&rinter Setup..."
                                       << ""
                                       << "Change printer settings";
        QTest::newRow("Search Again") << "SearchAgain2"
                                      << "&Search Again"
                                      << "F3"
                                      << "";
        QTest::newRow("E-mail") << "Emailthisrecipetoafriend1"
                                << "&E-mail this recipe to a friend..."
                                << ""
                                << "E-mail someone this recipe";
        QTest::newRow("Help on Help") << "HelponHelp1"
                                      << "&Help on Help..."
                                      << ""
                                      << "How to use the Help file system";
        // The pop-up entry has a caption of its own, here without the dots of the menu entry, so
        // the two are checked by separate rows.
        QTest::newRow("Help on Help, pop-up") << "HelponHelp2"
                                              << "&Help on Help"
                                              << ""
                                              << "How to use the Help file system";
        QTest::newRow("Window menu") << "Window1"
                                     << "&Window"
                                     << ""
                                     << "Window related commands such as Tile and Cascade";
        QTest::newRow("Hints toggle") << "Hints1"
                                      << "Hints"
                                      << ""
                                      << "Toggles the hints on or off";
    }

    void menusCarryTheirCaptionsShortcutsAndHints()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, shortcut);
        QFETCH(QString, hint);
        MainFixture m;
        QAction* a = m.form->item(name);
        QVERIFY(a);
        QCOMPARE(a->text(), caption);
        // An action without a shortcut gives an empty string, which is how the rows write "none".
        QCOMPARE(a->shortcut().toString(), shortcut);
        QCOMPARE(a->statusTip(), hint);
    }

    void popUpMenuOrder()
    {
        MainFixture m;
        QStringList names;
        // actions() returns the entries in the order in which the menu shows them, so moving,
        // adding or dropping one fails the comparison.
        for (QAction* a : m.form->PopupMenu1->actions())
            names << a->objectName();
        QCOMPARE(names, QStringList({"File2", "Edit1", "Internet2", "Window2", "Help2", "N5",
                                     "toolbar", "Hints1", "StatusBar1"}));
        QStringList file;
        for (QAction* a : m.form->item("File2")->menu()->actions())
            file << a->objectName();
        QCOMPARE(file,
                 QStringList({"New1", "NewCategory2", "Open1", "Close1", "Save1", "SaveAs1", "N6",
                              "Print2", "PrinterSetup3", "N7", "Options1", "N8", "Exit1"}));
    }

    void viewSettingsAreReadLeniently_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("toolbar");
        QTest::addColumn<bool>("hints");
        QTest::addColumn<bool>("statusBar");
        QTest::addColumn<int>("hideDelay");
        QTest::newRow("111") << QByteArray("111") << true << true << true << 5000;
        QTest::newRow("010") << QByteArray("010") << false << true << false << 5000;
        // Missing digits count as off, so an empty file turns the three settings off and a lone
        // "1" turns on just the toolbar.
        QTest::newRow("empty") << QByteArray() << false << false << false << 2500;
        QTest::newRow("single 1") << QByteArray("1") << true << false << false << 2500;
        QTest::newRow("1 CR LF") << QByteArray("1\r\n") << true << false << false << 2500;
        // Digits are read by position and something other than "1" counts as off: the Y costs the
        // toolbar its setting but doesn't shift the two after it.
        QTest::newRow("Y11") << QByteArray("Y11") << false << true << true << 5000;
        // Ctrl+Z ends the file for the reader, so the digits behind it are ignored. The literal is
        // split because a hex escape takes in as many hex digits as follow, and "\x1a11" would be
        // read as one character.
        QTest::newRow("Ctrl+Z 11") << QByteArray("\x1a"
                                                 "11")
                                   << false << false << false << 2500;
        QTest::newRow("1 Ctrl+Z 1") << QByteArray("1\x1a"
                                                  "1")
                                    << true << false << false << 2500;
        // Characters after the third are ignored.
        QTest::newRow("seven 1s") << QByteArray("1111111") << true << true << true << 5000;
    }

    void viewSettingsAreReadLeniently()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, toolbar);
        QFETCH(bool, hints);
        QFETCH(bool, statusBar);
        QFETCH(int, hideDelay);
        // The file is written before the form is built, since the settings are read at start-up.
        // An existing file must also keep the form from writing its defaults.
        MainFixture m([&](TestProgramDir& d) { writeBytes(d.file("mjl.ini"), file); });
        QCOMPARE(!m.form->SpeedPanel->isHidden(), toolbar);
        QCOMPARE(platform::hints::enabled(), hints);
        QCOMPARE(!m.form->StatusBar->isHidden(), statusBar);
        QCOMPARE(m.form->item("toolbar")->isChecked(), toolbar);
        QCOMPARE(m.form->item("Hints1")->isChecked(), hints);
        QCOMPARE(m.form->item("StatusBar1")->isChecked(), statusBar);
        QCOMPARE(platform::hints::showDelay(), 500);
        QCOMPARE(platform::hints::hideDelay(), hideDelay);
        QCOMPARE(readBytes(m.dir.file("mjl.ini")), file); // reading never writes

        // The next write is exactly three bytes.
        m.trigger("toolbar");
        // The toolbar digit is flipped and the other two are written as they were understood.
        // "Y11" becomes "111", because the toolbar was off, and "1" with CR LF becomes "000".
        QCOMPARE(readBytes(m.dir.file("mjl.ini")),
                 QByteArray(!toolbar ? "1" : "0") + (hints ? "1" : "0") + (statusBar ? "1" : "0"));
        QCOMPARE(platform::hints::hideDelay(), hideDelay); // toggles leave the timing alone
    }

    void toggledTwiceWritesTwice()
    {
        MainFixture m;
        m.trigger("toolbar");
        QVERIFY(m.form->SpeedPanel->isHidden());
        QVERIFY(!m.form->item("toolbar")->isChecked());
        QCOMPARE(readBytes(m.dir.file("mjl.ini")), QByteArray("011"));
        m.trigger("toolbar");
        QVERIFY(!m.form->SpeedPanel->isHidden());
        QCOMPARE(readBytes(m.dir.file("mjl.ini")), QByteArray("111"));
        // Each toggle writes the three digits anew from the current state: hints off makes "101"
        // of "111", and the status bar then makes it "100".
        m.trigger("Hints1");
        QVERIFY(!platform::hints::enabled());
        m.trigger("StatusBar1");
        QVERIFY(m.form->StatusBar->isHidden());
        QCOMPARE(readBytes(m.dir.file("mjl.ini")), QByteArray("100"));
        QVERIFY(m.dialogs.shown.isEmpty());
    }

    void readOnlyProgramDirectory()
    {
        // The form is built by hand here instead of through MainFixture, because the folder must
        // be locked before start-up tries to write in it.
        TestProgramDir outer;
        const QString locked = outer.file("locked");
        ReadOnlyDir readOnly(locked);
        // Where the folder can't be made read-only the test has nothing to show, so it is skipped
        // with the reason.
        if (!readOnly.ok())
            QSKIP(qPrintable(readOnly.why()));
        platform::setProgramDirForTesting(locked);
        ScriptedDialogs dialogs;
        // The hint switch outlives a form, and the test before this one leaves it off. Turning it
        // on first lets the check below tell that a start-up without settings doesn't turn it off.
        platform::hints::setEnabled(true);
        TMainForm form(dialogs);
        QVERIFY(dialogs.shown.isEmpty()); // start-up says nothing
        QVERIFY(!form.SpeedPanel->isHidden());
        QVERIFY(platform::hints::enabled());
        QVERIFY(!form.StatusBar->isHidden());
        QVERIFY(!QFile::exists(locked + "/mjl.ini"));

        // Retry while it still fails asks again; Abort leaves the toggle applied.
        dialogs.answer(platform::Answer::Retry);
        dialogs.answer(platform::Answer::Abort);
        form.item("toolbar")->trigger();
        QCOMPARE(dialogs.messages(), QStringList({kCannotWriteIni, kCannotWriteIni}));
        QCOMPARE(dialogs.shown[0].buttons, platform::Buttons::AbortRetry);
        QVERIFY(dialogs.unexpected.isEmpty());
        QVERIFY(form.SpeedPanel->isHidden());
        QVERIFY(!form.item("toolbar")->isChecked());
        QVERIFY(!QFile::exists(locked + "/mjl.ini"));
    }

    void retryAfterTheProtectionIsLiftedWrites()
    {
        MainFixture m;
        const QString ini = m.dir.file("mjl.ini");
        // The file written at start-up has to go first, because a folder can't be made under a
        // name that is taken.
        QFile::remove(ini);
        QDir().mkdir(ini); // a folder in its place: the file cannot be created
        // The lambda clears the obstacle while the message is being answered, so the retry that
        // follows can write. That is why a single message is expected, and the new digits "110" in
        // the file.
        m.dialogs.answer(platform::Answer::Retry, [&] { QDir().rmdir(ini); });
        m.trigger("StatusBar1");
        QCOMPARE(m.dialogs.messages(), QStringList({kCannotWriteIni}));
        QCOMPARE(readBytes(ini), QByteArray("110"));
    }

    void tenWindowsAtMost()
    {
        MainFixture m;
        for (int i = 1; i <= 10; ++i) {
            m.trigger("FileNewItem");
            QCOMPARE(m.active()->caption(), QStringLiteral("Untitled%1").arg(i));
        }
        TMDIChild* tenth = m.active();
        // The eleventh window is refused to New and to Open alike. Each shows the message once and
        // the tenth window stays active.
        m.trigger("FileNewItem");
        writeBytes(m.dir.file("tea.txt"), kTea);
        m.dialogs.answerOpen(m.dir.file("tea.txt"));
        m.trigger("FileOpenItem");
        QCOMPARE(m.dialogs.messages(), QStringList({kTooMany, kTooMany}));
        QCOMPARE(m.windows(), 10);
        QCOMPARE(m.active(), tenth);
        // The fields must still be blank, so the refused Open can't have loaded the tea recipe
        // into a window that was already there.
        for (TMDIChild* w : m.form->documents().windows())
            QCOMPARE(m.fields(w), QStringList({"", "", "", "", ""}));
    }

    void newNumbersByTheCountOfOpenWindows()
    {
        MainFixture m;
        m.trigger("FileNewItem");
        TMDIChild* first = m.active();
        m.trigger("FileNewItem");
        first->frame()->close();
        // The number is the count of open windows plus one. With the first of two closed, one
        // remains, so the new window is called Untitled2 as well; equal captions are accepted.
        m.trigger("FileNewItem");
        QStringList captions;
        for (TMDIChild* w : m.form->documents().windows())
            captions << w->caption();
        QCOMPARE(captions, QStringList({"Untitled2", "Untitled2"}));
    }

    void typedRecipeSavesClosesAndOpensTheSame()
    {
        MainFixture m;
        m.show();
        m.trigger("FileNewItem");
        TMDIChild* w = m.active();
        QTest::keyClicks(w->Edit1, "1 May 2001");
        QTest::keyClicks(w->Edit2, "Pancakes");
        QTest::keyClicks(w->Memo1, "2 eggs");
        // Return in a memo becomes CR LF, both in the text and in the file.
        QTest::keyClick(w->Memo1, Qt::Key_Return);
        QTest::keyClicks(w->Memo1, "1 cup milk");
        QTest::keyClicks(w->Memo2, "Whisk.");
        QTest::keyClicks(w->Edit3, "old cookbook");
        const QString path = m.dir.file("Pancakes.txt");
        m.dialogs.answerSave(path);
        m.trigger("FileSaveItem");

        // The last dialog recorded is the one Save had to ask for, as the window had no file yet.
        // It proposes the recipe's name as the file name.
        const auto& save = m.dialogs.shown.last();
        QCOMPARE(save.kind, ScriptedDialogs::Kind::Save);
        QCOMPARE(save.file.title, QStringLiteral("Save File As..."));
        QCOMPARE(save.file.fileName, QStringLiteral("Pancakes"));
        QCOMPARE(save.file.defaultSuffix, QStringLiteral("txt"));
        QCOMPARE(save.file.filter, QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*"));
        // The literal is broken before "2 eggs" on purpose: a 2 directly after \0 would be read as
        // part of the octal escape. The length of 64 is needed because of the NULs inside.
        const QByteArray expected("1 May 2001\0\0Pancakes\0\0"
                                  "2 eggs\r\n1 cup milk\0\0"
                                  "Whisk.\0\0old cookbook\0\0",
                                  64);
        QCOMPARE(readBytes(path), expected);
        QCOMPARE(w->caption(), QStringLiteral("Pancakes"));
        // Tag 1 and the path in Label6 mark a window that is bound to a file. The next Save relies
        // on this to write without a dialog.
        QCOMPARE(w->Tag, 1);
        QCOMPARE(w->Label6, path);

        // The next Save writes without a dialog, and closing asks nothing.
        const int shownBefore = int(m.dialogs.shown.size());
        m.trigger("FileSaveItem");
        QCOMPARE(int(m.dialogs.shown.size()), shownBefore);
        m.trigger("FileCloseItem");
        QCOMPARE(m.windows(), 0);

        TMDIChild* again = m.open(path);
        QVERIFY(again);
        QCOMPARE(m.fields(again), QStringList({"1 May 2001", "Pancakes", "2 eggs\r\n1 cup milk",
                                               "Whisk.", "old cookbook"}));
        // After loading, the remembered copies equal the fields. Closing compares the two, so an
        // untouched recipe closes without a question.
        QCOMPARE(m.copies(again), m.fields(again));
        QCOMPARE(again->caption(), QStringLiteral("Pancakes"));
        const auto& open = m.dialogs.shown.last();
        QCOMPARE(open.file.title, QStringLiteral("Open File"));
        QCOMPARE(open.file.filter, QStringLiteral("Text Files (*.txt)|*.txt|All files (*.*)|*.*"));
        QVERIFY(m.dialogs.unexpected.isEmpty());
    }

    void teaFixtureOpensAndSavesBackIdentical()
    {
        MainFixture m;
        const QString path = m.dir.file("tea.txt");
        writeBytes(path, kTea);
        TMDIChild* w = m.open(path);
        QVERIFY(w);
        QCOMPARE(m.fields(w), QStringList({"", "Tea", "Water\r\nMint", "Boil", ""}));
        QCOMPARE(w->caption(), QStringLiteral("Tea"));
        // The file is changed behind the window's back. Finding the old bytes again after Save
        // shows that it writes even when nothing was edited.
        writeBytes(path, "overwritten");
        m.trigger("FileSaveItem");
        QCOMPARE(readBytes(path), kTea);
        m.trigger("FileCloseItem");
        QCOMPARE(m.windows(), 0);
        QVERIFY(m.dialogs.shown.size() == 1); // only the open dialog
    }

    void openRejectsOrKeepsAsTheFileDeserves_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<QString>("name");
        QByteArray date48(48, 'd');
        // The date may be 48 characters long in a file. This row and the next stand on either side
        // of that limit: 48 loads and 49 is rejected.
        QTest::newRow("date of 48")
            << date48 + QByteArray("\0\0Soup\0\0\0\0\0\0\0\0", 14) << true << "Soup";
        QTest::newRow("date of 49")
            << QByteArray(49, 'd') + QByteArray("\0\0Soup\0\0\0\0\0\0\0\0", 14) << false << "";
        QTest::newRow("empty file") << QByteArray() << false << "";
        QTest::newRow("plain text") << QByteArray("Soup\r\nWater and salt, boiled for an hour "
                                                  "until it tastes of something.\r\n")
                                    << false << "";
        // The visible text is 23 bytes, and the length of 24 takes in the literal's own closing
        // NUL. The directions thus end in one NUL instead of two and the last field is missing,
        // yet the recipe still loads.
        QTest::newRow("truncated in the directions")
            << QByteArray("1\0\0Soup\0\0Water\0\0Boil th", 24) << true << "Soup";
    }

    void openRejectsOrKeepsAsTheFileDeserves()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, loads);
        QFETCH(QString, name);
        MainFixture m;
        const QString path = m.dir.file("recipe.txt");
        writeBytes(path, file);
        TMDIChild* w = m.open(path);
        if (loads) {
            QVERIFY(w);
            QVERIFY(m.dialogs.messages().isEmpty());
            QCOMPARE(w->Edit2->text(), name);
            QCOMPARE(w->caption(), name);
            QCOMPARE(w->Tag, 1);
        } else {
            // A file in the wrong format leaves no window behind, unlike one that can't be read;
            // unreadableFileLeavesAnUnboundWindow shows the other case.
            QCOMPARE(m.dialogs.messages(), QStringList({kInvalid}));
            QCOMPARE(m.windows(), 0);
        }
        // Opening must not touch the file, whether it was accepted or refused.
        QCOMPARE(readBytes(path), file);
    }

    void unreadableFileLeavesAnUnboundWindow()
    {
        MainFixture m;
        const QString missing = m.dir.file("gone.txt");
        m.dialogs.answerOpen(missing);
        // The first read fails, Retry fails again and Abort gives up, which makes two messages.
        m.dialogs.answer(platform::Answer::Retry);
        m.dialogs.answer(platform::Answer::Abort);
        m.trigger("FileOpenItem");
        TMDIChild* w = m.active();
        QCOMPARE(m.dialogs.messages(), QStringList({kCannotRead, kCannotRead}));
        QVERIFY(w);
        // The window stays open but is tied to no file: Tag 0, no path and no caption.
        QCOMPARE(w->Tag, 0);
        QCOMPARE(w->Label6, QString());
        QCOMPARE(w->caption(), QString());

        // A later Save asks for a name instead of writing the unread path.
        w->Edit2->setText("Found it");
        m.dialogs.answerSave(std::nullopt);
        m.trigger("FileSaveItem");
        QCOMPARE(m.dialogs.shown.last().kind, ScriptedDialogs::Kind::Save);
        QVERIFY(!QFile::exists(missing));

        // A folder is not a recipe file either.
        QDir().mkdir(m.dir.file("folder"));
        // Clears the record so that the message check below counts just what the folder causes.
        m.dialogs.clear();
        m.dialogs.answerOpen(m.dir.file("folder"));
        m.dialogs.answer(platform::Answer::Abort);
        m.trigger("FileOpenItem");
        // One window is left from the missing file and one from the folder.
        QCOMPARE(m.windows(), 2);
        QCOMPARE(m.dialogs.messages(), QStringList({kCannotRead}));
    }

    void cancelledSaveAsChangesNothing()
    {
        MainFixture m;
        TMDIChild* w = m.newRecipe({.name = "Stew"});
        m.dialogs.answerSave(std::nullopt);
        m.trigger("FileSaveItem");
        QCOMPARE(w->caption(), QStringLiteral("Untitled1"));
        // newRecipe fills the fields but not the remembered copies. They must stay blank after the
        // cancelled Save, or closing would no longer see a change.
        QCOMPARE(m.copies(w), QStringList({"", "", "", "", ""}));
        QCOMPARE(w->Tag, 0);

        // Closing still asks; a Save As cancelled from there keeps the window open.
        m.dialogs.answer(platform::Answer::Yes);
        m.dialogs.answerSave(std::nullopt);
        m.trigger("FileCloseItem");
        QCOMPARE(m.windows(), 1);
        QCOMPARE(m.fields(w), QStringList({"", "Stew", "", "", ""}));

        // No discards.
        m.dialogs.answer(platform::Answer::No);
        m.trigger("FileCloseItem");
        QCOMPARE(m.windows(), 0);
        QCOMPARE(m.dialogs.messages(), QStringList({kAskSave, kAskSave}));
        QVERIFY(m.dialogs.unexpected.isEmpty());
    }

    void closeQuestionYesSavesThatWindow()
    {
        MainFixture m;
        TMDIChild* w = m.newRecipe({.name = "Soup"});
        const QString path = m.dir.file("soup.txt");
        // The recipe has no file yet, so Yes leads on to a Save As dialog and both answers are
        // needed. Once the save succeeds the window closes.
        m.dialogs.answer(platform::Answer::Yes);
        m.dialogs.answerSave(path);
        m.trigger("FileCloseItem");
        QCOMPARE(m.windows(), 0);
        QCOMPARE(readBytes(path), QByteArray("\0\0Soup\0\0\0\0\0\0\0\0", 14));
        Q_UNUSED(w);
    }

    void proposedNameCannotLeaveTheFolder()
    {
        MainFixture m;
        m.newRecipe({.name = "../../etc/x"});
        m.dialogs.answerSave(std::nullopt);
        m.trigger("FileSaveAsItem");
        // Each slash becomes a hyphen, so "../../etc/x" is proposed as "..-..-etc-x". The dots may
        // stay, since without a separator they no longer name a parent folder.
        QCOMPARE(m.dialogs.shown.last().file.fileName, QStringLiteral("..-..-etc-x"));
    }

    // The field number is the position in the list that fields() returns: 1 is the name, 3 the
    // directions and 4 where the recipe came from.
    void changesThatCountAtClose_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("asks");
        QTest::newRow("recipe from") << 4 << "grandma" << true;
        QTest::newRow("a line break in the directions") << 3 << "Boil\r\n" << true;
        QTest::newRow("letter case") << 1 << "tea" << true;
        // Setting the text that is already there is no change, because closing goes by the
        // contents and not by whether a field was written to.
        QTest::newRow("the same again") << 1 << "Tea" << false;
    }

    void changesThatCountAtClose()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(bool, asks);
        MainFixture m;
        writeBytes(m.dir.file("tea.txt"), kTea);
        TMDIChild* w = m.open(m.dir.file("tea.txt"));
        // Handles the field numbers that the rows use; a row with another number needs a case
        // here, or it would change nothing.
        switch (field) {
        case 1:
            w->Edit2->setText(text);
            break;
        case 3:
            w->Memo2->setText(text);
            break;
        case 4:
            w->Edit3->setText(text);
            break;
        }
        m.dialogs.clear();
        // An answer is queued just for the rows that expect the question. For the others the list
        // of messages must stay empty.
        if (asks)
            m.dialogs.answer(platform::Answer::No);
        m.trigger("FileCloseItem");
        QCOMPARE(m.windows(), 0);
        QCOMPARE(m.dialogs.messages(), asks ? QStringList({kAskSave}) : QStringList());
    }

    void tabMovesThroughTheFiveFieldsInOrder()
    {
        MainFixture m;
        m.show();
        m.trigger("FileNewItem");
        TMDIChild* w = m.active();
        // A new recipe window starts with the focus in the date, so four presses of Tab are enough
        // to visit the other fields.
        QCOMPARE(QApplication::focusWidget(), w->Edit1);
        QList<QWidget*> seen;
        for (int i = 0; i < 4; ++i) {
            // The key goes to whichever field has the focus at that moment, so each press
            // continues from where the last one arrived.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen << QApplication::focusWidget();
        }
        QCOMPARE(seen, QList<QWidget*>({w->Edit2, w->Memo1, w->Memo2, w->Edit3}));
        QVERIFY(w->Memo1->text().isEmpty()); // Tab moved on rather than typing a tab
    }

    void shortWindowsScrollTheirFields()
    {
        MainFixture m;
        m.form->resize(900, 500);
        m.show();
        m.trigger("FileNewItem");
        TMDIChild* w = m.active();
        auto* scroll = w->findChild<QScrollArea*>("ScrollBox");
        QVERIFY(scroll);
        QVERIFY(!scroll->verticalScrollBar()->isVisible()); // the natural size holds it all
        m.trigger("FileNewItem");
        m.trigger("FileNewItem");
        m.trigger("WindowTileItem"); // three windows in 500 pixels
        // The layout settles once events are processed, so the scroll bar is waited for and not
        // checked at once.
        QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
        // The contents keep their height of 350 pixels in a low window; they are scrolled, not
        // squeezed.
        QCOMPARE(scroll->widget()->height(), 350);
        // Cascading gives the windows enough height again, and the scroll bar must go.
        m.trigger("WindowCascadeItem");
        QTRY_VERIFY(!scroll->verticalScrollBar()->isVisible());
    }

    void dialogsStartInTheCurrentDirectory()
    {
        MainFixture m;
        QCOMPARE(QDir::currentPath(), m.dir.path()); // start-up made the program directory current
        QDir(m.dir.path()).mkdir("desserts");
        m.newRecipe({.name = "Flan"});
        m.dialogs.answerSave(m.dir.file("desserts/Flan.txt"));
        m.trigger("FileSaveItem");
        // The first dialog still starts in the program directory. Saving into the subfolder then
        // makes that folder current, so the Open dialog after it starts there.
        QCOMPARE(m.dialogs.shown.last().file.directory, m.dir.path());
        m.dialogs.answerOpen(std::nullopt);
        m.trigger("FileOpenItem");
        QCOMPARE(m.dialogs.shown.last().file.directory, m.dir.file("desserts"));
        // Writing the view settings makes the program directory current again.
        m.trigger("toolbar");
        m.dialogs.answerOpen(std::nullopt);
        m.trigger("FileOpenItem");
        QCOMPARE(m.dialogs.shown.last().file.directory, m.dir.path());
    }

    void typingAndDeletingAsksNothing()
    {
        MainFixture m;
        m.show();
        m.trigger("FileNewItem");
        TMDIChild* w = m.active();
        QTest::keyClicks(w->Memo1, "x");
        // After the backspace the field equals its remembered copy again, and closing compares
        // those two, so there is nothing to ask about.
        QTest::keyClick(w->Memo1, Qt::Key_Backspace);
        m.trigger("FileCloseItem");
        QCOMPARE(m.windows(), 0);
        QVERIFY(m.dialogs.shown.isEmpty());
    }

    void typedLimitsBindTypingOnly()
    {
        MainFixture m;
        m.show();
        const QString path = m.dir.file("long.txt");
        // A date of 48 characters is within what a file may hold but above the 25 that can be
        // typed. It must load uncut.
        writeBytes(path, QByteArray(48, 'd') + QByteArray("\0\0n\0\0\0\0\0\0\0\0", 11));
        TMDIChild* w = m.open(path);
        QCOMPARE(w->Edit1->text().size(), 48);
        m.trigger("FileNewItem");
        TMDIChild* fresh = m.active();
        // Types past each limit: 30 characters end at 25 in the date, and 260 end at 250 in the
        // name.
        QTest::keyClicks(fresh->Edit1, QString(30, 'a'));
        QTest::keyClicks(fresh->Edit2, QString(260, 'b'));
        QCOMPARE(fresh->Edit1->text().size(), 25);
        QCOMPARE(fresh->Edit2->text().size(), 250);
    }

    void saveIntoAReadOnlyFolderKeepsEverything()
    {
        MainFixture m;
        const QString folder = m.dir.file("locked");
        const QString path = folder + "/tea.txt";
        // The lambda puts the recipe into the folder before it is locked; afterwards nothing could
        // be written there.
        ReadOnlyDir locked(folder, [&] { writeBytes(path, kTea); });
        if (!locked.ok())
            QSKIP(qPrintable(locked.why()));
        TMDIChild* w = m.open(path);
        QVERIFY(w);
        w->Memo2->setText("Boil, then steep for five minutes.");
        m.trigger("FileSaveItem");
        QCOMPARE(m.dialogs.messages(), QStringList({kCannotSave}));
        QCOMPARE(readBytes(path), kTea);
        // The failed save must leave the window bound to its file and the remembered directions at
        // the old text, so that closing still counts the new text as unsaved.
        QCOMPARE(w->caption(), QStringLiteral("Tea"));
        QCOMPARE(w->Label6, path);
        QCOMPARE(w->Tag, 1);
        QCOMPARE(w->Memo22, QStringLiteral("Boil"));
    }

    void saveOntoAFullDeviceKeepsTheOldFile()
    {
        MainFixture m;
        const QString folder = m.dir.file("full");
        const QString path = folder + "/tea.txt";
        FullDir full(folder, 64 * 1024);
        if (!full.ok())
            QSKIP(qPrintable(full.why()));
        writeBytes(path, kTea);
        TMDIChild* w = m.open(path);
        QVERIFY(w);
        // At 200 KB the directions can't fit into the 64 KB that the folder allows, so the save
        // has to fail part of the way.
        const QString big(200 * 1024, 'x');
        w->Memo2->setText(big);
        m.trigger("FileSaveItem");
        // The error depends on how the limit was set up: a mounted folder runs out of space, while
        // the other way the file grows too large. The message carries the system's own text for
        // it.
        const QString expected =
            full.mounted() ? platform::systemText(ENOSPC) : platform::systemText(EFBIG);
        QCOMPARE(m.dialogs.messages(), QStringList({"Error: " + expected}));
        // The old recipe must survive whole, so a save may not cut the existing file short before
        // the new contents are written.
        QCOMPARE(readBytes(path), kTea);
        // Hidden files are listed as well, so a leftover whose name starts with a dot would also
        // be found.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"tea.txt"})); // no temporary file left behind
        QCOMPARE(w->Memo22, QStringLiteral("Boil"));
        QCOMPARE(w->Tag, 1);

        // The close question's save fails the same way: the window stays open.
        m.dialogs.answer(platform::Answer::Yes);
        m.trigger("FileCloseItem");
        QCOMPARE(m.windows(), 1);
        QCOMPARE(w->Memo2->text(), big);
        // The flag stays set and the long text stays in the window, so nothing typed is lost by
        // the failed save.
        QCOMPARE(w->chngd, 1);
    }

    void exitAsksOnceAfterTheUnchangedWindowsClosed()
    {
        MainFixture m;
        m.trigger("FileNewItem");
        m.trigger("FileNewItem");
        m.trigger("FileNewItem");
        m.active()->Edit2->setText("changed");
        int openWhenAsked = -1;
        // The callback counts the windows at the moment of the question. One means that the two
        // unchanged windows had already closed; -1 would mean that nothing was asked.
        m.dialogs.answer(platform::Answer::No, [&] { openWhenAsked = m.windows(); });
        QVERIFY(m.form->close());
        QCOMPARE(m.dialogs.messages(), QStringList({kAskSave}));
        QCOMPARE(openWhenAsked, 1);
        QCOMPARE(m.windows(), 0);
    }

    void exitClosesFromTheLeastRecentlyActive()
    {
        MainFixture m;
        m.show();
        for (int i = 0; i < 3; ++i)
            m.trigger("FileNewItem");
        QList<TMDIChild*> made = m.form->documents().windows();
        // Activating the first window makes it the most recently used one, so the order from least
        // to most recent becomes 2, 3, 1. Closing follows that order and not the order of
        // creation.
        m.form->mdiArea()->setActiveSubWindow(made[0]->frame()); // Untitled1 is active now
        QStringList order;
        for (TMDIChild* w : made) {
            // Writing the caption into the name does two jobs: it changes the recipe, so that each
            // window asks, and it tells the windows apart in the list of closings.
            w->Edit2->setText(w->caption());
            m.dialogs.answer(platform::Answer::No);
            // The signal hands over the window while its fields can still be read, which lets the
            // order be noted as they close.
            connect(w, &TMDIChild::closed, this,
                    [&order](TMDIChild* c) { order << c->Edit2->text(); });
        }
        QVERIFY(m.form->close());
        QCOMPARE(order, QStringList({"Untitled2", "Untitled3", "Untitled1"}));
    }

    void failedSaveDuringExitKeepsTheProgramRunning()
    {
        MainFixture m;
        const QString folder = m.dir.file("locked");
        const QString path = folder + "/tea.txt";
        ReadOnlyDir locked(folder, [&] { writeBytes(path, kTea); });
        if (!locked.ok())
            QSKIP(qPrintable(locked.why()));
        m.trigger("FileNewItem");
        TMDIChild* w = m.open(path);
        w->Edit3->setText("from a friend");
        // Forgets the Open dialog, so that the messages below are those of the exit alone.
        m.dialogs.clear();
        m.dialogs.answer(platform::Answer::Yes);
        // Yes leads to a save that fails in the locked folder, and close() must then refuse. The
        // untouched window asks nothing and is gone by then.
        QVERIFY(!m.form->close());
        QCOMPARE(m.dialogs.messages(), QStringList({kAskSave, kCannotSave}));
        QCOMPARE(m.windows(), 1); // the untouched one closed, this one stays
        QCOMPARE(m.active(), w);
        QCOMPARE(w->Edit3->text(), QStringLiteral("from a friend"));
    }

    void ctrlAIsSaveAsEvenInATextField()
    {
        MainFixture m;
        m.show();
        m.trigger("FileNewItem");
        TMDIChild* w = m.active();
        QTest::keyClicks(w->Edit2, "Tea");
        m.dialogs.answerSave(std::nullopt);
        // Qt's text fields take Ctrl+A as "select all" by themselves. Here the form's Save As must
        // win, so a dialog opens and nothing is selected; the memo below must behave the same.
        QTest::keyClick(w->Edit2, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(m.dialogs.shown.size(), 1);
        QCOMPARE(m.dialogs.shown[0].kind, ScriptedDialogs::Kind::Save);
        QCOMPARE(w->Edit2->selectedText(), QString());
        m.dialogs.answerSave(std::nullopt);
        QTest::keyClick(w->Memo1, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(m.dialogs.shown.size(), 2);
    }

    void keysOfDisabledOrHiddenCommandsWithoutAWindow()
    {
        MainFixture m;
        m.show();
        QApplication::clipboard()->setText("clip");
        // These keys belong to commands that need a recipe window. With none open they must
        // neither ask anything nor open a window, even with text waiting on the clipboard.
        for (auto key : {Qt::Key_S, Qt::Key_P, Qt::Key_C, Qt::Key_V, Qt::Key_F, Qt::Key_R,
                         Qt::Key_Z, Qt::Key_X})
            QTest::keyClick(m.form.get(), key, Qt::ControlModifier);
        QTest::keyClick(m.form.get(), Qt::Key_F3);
        QVERIFY(m.dialogs.shown.isEmpty());
        QCOMPARE(m.windows(), 0);
    }

    void searchKeysWorkWhileTheEditMenuIsHidden()
    {
        MainFixture m;
        m.show();
        m.newRecipe({.ingredients = "banana"});
        m.form->item("Edit")->setVisible(false); // as when the menu is hidden
        m.dialogs.answerInput(QStringLiteral("ana"));
        QTest::keyClick(m.form.get(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(m.dialogs.shown.size(), 1);
        // In "banana" the first "ana" begins at position 1, counted from 0.
        QCOMPARE(m.active()->Memo1->selectionStart(), 1);
        // The search goes on behind the match, where just "na" is left. The second "ana", at
        // position 3, overlaps the first and isn't counted, so no further match is reported.
        QTest::keyClick(m.form.get(), Qt::Key_F3);
        QCOMPARE(m.dialogs.messages(), QStringList({"Information: No more matches were found"}));
    }

    void replaceLeavesTheSavedCopiesAlone()
    {
        MainFixture m;
        writeBytes(m.dir.file("tea.txt"), kTea);
        TMDIChild* w = m.open(m.dir.file("tea.txt"));
        m.dialogs.clear();
        // The inputs are used in order: the text to find, then its replacement. "mint" finds
        // "Mint", so the search ignores case.
        m.dialogs.answerInput(QStringLiteral("mint"));
        m.dialogs.answerInput(QStringLiteral("sage"));
        m.dialogs.answer(platform::Answer::No);
        m.trigger("Replace1");
        QCOMPARE(w->Memo1->text(), QStringLiteral("Water\r\nsage"));
        QCOMPARE(w->Memo11, QStringLiteral("Water\r\nMint"));
        // Replacing leaves both the flag and the remembered copy as they were. Closing still asks,
        // because the ingredients now differ from Memo11; the question doesn't depend on the flag.
        QCOMPARE(w->chngd, 0);
        m.dialogs.answer(platform::Answer::No);
        m.trigger("FileCloseItem");
        QCOMPARE(m.dialogs.messages().last(), kAskSave);
    }

    void editCommandsActOnTheFocusedField()
    {
        MainFixture m;
        m.show();
        m.trigger("FileNewItem");
        TMDIChild* w = m.active();
        w->Edit2->setFocus();
        QTest::keyClicks(w->Edit2, "Scones");
        w->Edit2->selectAll();
        // The button has to act on the field that holds the focus, here the name with its text
        // selected.
        m.button("SpeedButton6")->click(); // Cut
        QCOMPARE(w->Edit2->text(), QString());
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Scones"));
        m.trigger("Paste1");
        QCOMPARE(w->Edit2->text(), QStringLiteral("Scones"));
        // Undo takes back the paste alone, which leaves the field empty as it was after Cut.
        m.trigger("Undo1");
        QCOMPARE(w->Edit2->text(), QString());
    }

    void windowCommands()
    {
        // Declared before the fixture so that it outlives it: the recipe windows write to this
        // list through their signals, and locals are destroyed in reverse order.
        QStringList minimized;
        MainFixture m;
        m.form->resize(1000, 800);
        m.show();
        for (int i = 0; i < 3; ++i)
            m.trigger("FileNewItem");
        m.trigger("WindowTileItem");
        // The geometry of a subwindow is relative to this viewport, so its rectangle gives the
        // width and the bottom edge to compare with.
        const QRect area = m.form->mdiArea()->viewport()->rect();
        // The rectangles are gathered with the most recently active window first, so the first of
        // them must lie at the top.
        QList<QRect> rects;
        for (TMDIChild* w : m.form->documents().byActivation())
            rects << w->frame()->geometry();
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(rects[i].x(), 0);
            QCOMPARE(rects[i].width(), area.width());
            if (i > 0)
                QCOMPARE(rects[i].top(), rects[i - 1].bottom() + 1);
        }
        QCOMPARE(rects[0].top(), 0); // the active window on top

        for (TMDIChild* w : m.form->documents().windows()) {
            QMdiSubWindow* f = w->frame();
            connect(f, &QMdiSubWindow::windowStateChanged, this,
                    [&minimized, w](Qt::WindowStates before, Qt::WindowStates now) {
                        // The signal is also sent for other changes of state, so just the step
                        // into the minimized state is noted, once per window.
                        if ((now & Qt::WindowMinimized) && !(before & Qt::WindowMinimized))
                            minimized << w->caption();
                    });
        }
        // Remembered beforehand, because minimizing may change which window is active. The list
        // must end with this one: the active window goes last.
        TMDIChild* activeBefore = m.active();
        m.trigger("WindowMinimizeItem");
        QCOMPARE(minimized.size(), 3);
        QCOMPARE(minimized.last(), activeBefore->caption());
        for (TMDIChild* w : m.form->documents().windows())
            QVERIFY(w->frame()->isMinimized());
        m.trigger("WindowArrangeItem");
        for (TMDIChild* w : m.form->documents().windows())
            QCOMPARE(w->frame()->geometry().bottom(), area.bottom());
    }

    void windowMenuListsTheRecipeWindows()
    {
        MainFixture m;
        m.show();
        m.trigger("FileNewItem");
        m.newRecipe({.name = "Tea & Cake"});
        // newRecipe fills the name field but leaves the caption as it was, so the one with the
        // ampersand is set by hand.
        m.active()->setCaption("Tea & Cake");
        QMenu* menu = m.form->item("Window1")->menu();
        // The menu is never opened here, so its signal is sent by hand. The entries for the open
        // windows have to be in the menu afterwards.
        QMetaObject::invokeMethod(menu, "aboutToShow");
        QStringList listed;
        QString checked;
        for (QAction* a : menu->actions()) {
            // Picks the entries for recipe windows out of the menu's commands: they can be
            // checked, and their text begins with the mark for the number key.
            if (a->text().startsWith('&') && a->isCheckable()) {
                listed << a->text();
                if (a->isChecked())
                    checked = a->text();
            }
        }
        // The single & makes the number the access key. The one inside the caption is doubled, or
        // the menu would take it for another such mark and not show it.
        QCOMPARE(listed, QStringList({"&1 Untitled1", "&2 Tea && Cake"}));
        QCOMPARE(checked, QStringLiteral("&2 Tea && Cake"));
    }

    void statusBarShowsLongHintsAlsoWithTooltipsOff()
    {
        // The middle digit is the one for the hints. The status bar's digit must be on, since the
        // long texts are looked for there.
        MainFixture m([](TestProgramDir& d) { writeBytes(d.file("mjl.ini"), "101"); });
        QVERIFY(!platform::hints::enabled());
        QToolButton* open = m.button("OpenBtn");
        QCOMPARE(open->toolTip(), QStringLiteral("Open..."));
        QStatusTipEvent tip(open->statusTip());
        QApplication::sendEvent(open, &tip);
        QCOMPARE(m.form->StatusBar->currentMessage(), QStringLiteral("Open an existing file"));
        QStatusTipEvent none{QString()};
        QApplication::sendEvent(open, &none);
        QCOMPARE(m.form->StatusBar->currentMessage(), QString());
    }

    void f1AsksForTheFocusedWindowsTopic()
    {
        MainFixture m;
        QFile::copy(MARJOLET_HELP_FILE, m.dir.file("mjl.hlp"));
        m.show();
        m.form->setFocus();
        QTest::keyClick(m.form.get(), Qt::Key_F1);
        QCOMPARE(platform::help::lastRequest(), "context 1003 " + m.dir.file("mjl.hlp"));
        QVERIFY(platform::help::shownText().contains("The main window holds your open recipes"));
        m.trigger("FileNewItem");
        m.active()->Edit2->setFocus();
        QTest::keyClick(m.active()->Edit2, Qt::Key_F1);
        // The same key gives another topic now that a recipe field has the focus: 1001 instead of
        // 1003.
        QCOMPARE(platform::help::lastRequest(), "context 1001 " + m.dir.file("mjl.hlp"));
        QVERIFY(platform::help::shownText().contains("A recipe has five fields"));
        m.trigger("Contents1");
        QVERIFY(platform::help::shownTitle().endsWith("Contents"));
        m.trigger("HelponHelp1");
        QVERIFY(platform::help::shownText().contains("Press F1"));
        m.active()->chngd = 0;
        QVERIFY(m.form->close());
        QVERIFY(!platform::help::isShowing()); // closing the program ends help
    }

    void dialogsOpenFromTheirCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("title");
        QTest::newRow("About, menu") << "HelpAboutItem"
                                     << "About Marjolet";
        QTest::newRow("About, pop-up") << "About1"
                                       << "About Marjolet";
        QTest::newRow("New Category") << "NewCategory1"
                                      << "Create New Category";
        QTest::newRow("New Category, pop-up") << "NewCategory2"
                                              << "Create New Category";
    }

    void dialogsOpenFromTheirCommands()
    {
        QFETCH(QString, command);
        QFETCH(QString, title);
        MainFixture m;
        QString shown;
        // Set up before the command, which returns once the dialog has closed. A callback that
        // didn't close the dialog would leave the test waiting.
        whenModal([&](QWidget* w) {
            shown = w->windowTitle();
            w->close();
        });
        m.form->item(command)->trigger();
        QCOMPARE(shown, title);
    }

    void optionsDialogDrivesTheToggles()
    {
        MainFixture m;
        m.show();
        int helpContext = 0;
        whenModal([&](QWidget* w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Options for Marjolet"));
            w->findChild<QCheckBox*>("CheckBox1")->click();
            w->findChild<QCheckBox*>("CheckBox3")->click();
            // Moves the focus onto a control of the dialog, because F1 asks for the topic of
            // whatever has the focus; the number expected below is 1005.
            w->findChild<QWidget*>("CheckBox2")->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
            helpContext = platform::help::lastRequest().section(' ', 1, 1).toInt();
            w->findChild<QPushButton*>("Button3")->click(); // OK
        });
        m.trigger("Options1");
        QCOMPARE(helpContext, 1005);
        QVERIFY(m.form->SpeedPanel->isHidden());
        QVERIFY(m.form->StatusBar->isHidden());
        QVERIFY(!m.form->item("toolbar")->isChecked());
        QVERIFY(m.form->item("Hints1")->isChecked());
        QVERIFY(!m.form->item("StatusBar1")->isChecked());
        QCOMPARE(readBytes(m.dir.file("mjl.ini")), QByteArray("010"));
        QCOMPARE(m.form->PrintStyle.PrintFontName, QStringLiteral("Courier New"));

        // And the pop-up toggles pick up from there.
        m.trigger("toolbar");
        // The toggle starts from what the dialog set: "010" becomes "110", so the hints and the
        // status bar keep their state.
        QVERIFY(!m.form->SpeedPanel->isHidden());
        QCOMPARE(readBytes(m.dir.file("mjl.ini")), QByteArray("110"));
    }

    void emailTakesWhatIsOnScreen()
    {
        MainFixture m;
        writeBytes(m.dir.file("tea.txt"), kTea);
        TMDIChild* w = m.open(m.dir.file("tea.txt"));
        w->Edit2->setText("Mint tea");
        w->Memo2->setText("Boil.\r\nSteep.");
        QString title;
        whenModal([&](QWidget* d) {
            title = d->windowTitle();
            d->findChild<QPushButton*>("Button2")->click(); // Cancel E-mail
        });
        m.trigger("Emailthisrecipetoafriend2");
        QCOMPARE(title, QStringLiteral("E-mail a Recipe"));
        // The fields collected for the mail remain readable after Cancel: the two edited texts
        // together with the ingredients from the file. Cancelling must not create mail.ini.
        const recipe::RecipeFields& sent = m.form->Mail;
        QCOMPARE(QStringList({sent.date, sent.name, sent.from, sent.ingredients, sent.directions}),
                 QStringList({"", "Mint tea", "", "Water\r\nMint", "Boil.\r\nSteep."}));
        QVERIFY(!QFile::exists(m.dir.file("mail.ini")));
    }

    void printAsksForTheDialogAndLeavesTheRecipeAlone()
    {
        MainFixture m;
        TMDIChild* w = m.newRecipe({.date = "1 May 2001",
                                    .name = "Pancakes",
                                    .ingredients = "eggs",
                                    .directions = "Whisk.",
                                    .from = "old cookbook"});
        w->rememberFields();
        // No value stands for a cancelled dialog. The second answer is for the printer setup, so
        // the two dialogs must be recorded in this order.
        m.dialogs.answerPrint(std::nullopt);
        m.trigger("Print1");
        m.dialogs.answerPrinterSetup();
        m.trigger("PrinterSetup3");
        QCOMPARE(m.dialogs.shown.size(), 2);
        QCOMPARE(m.dialogs.shown[0].kind, ScriptedDialogs::Kind::Print);
        QCOMPARE(m.dialogs.shown[1].kind, ScriptedDialogs::Kind::PrinterSetup);
        QCOMPARE(m.copies(w), m.fields(w));
        QCOMPARE(w->chngd, 0);
    }

    void missingHelpFileSaysSoInTheViewer()
    {
        MainFixture m;
        // The fixture's directory has no help file unless a test copies one in, so this command
        // meets a missing file.
        m.trigger("Contents1");
        QVERIFY(platform::help::shownText().contains("could not be opened"));
        QVERIFY(m.dialogs.shown.isEmpty());
    }
};

// Supplies main and the QApplication, and runs the private slots in the order in which they are
// declared. The moc output must follow the class, which is defined in this .cpp file.
QTEST_MAIN(TestMainForm)
#include "test_mainform.moc"
