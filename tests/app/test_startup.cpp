// Start-up and the settings files: what the main window shows first, its menus, mjl.ini read and
// written, and the print style kept between runs.

#include "MainTests.h"

#include "app/ProgramIcon.h"
#include "category/CategoryIcon.h"
#include "mail/mail1.h"

#include <QScopeGuard>

// Each test makes a main window of its own, through MainFixture except in
// readOnlyProgramDirectory, which has to lock the directory first. Where a slot has a partner
// ending in _data, Qt Test calls the partner to fill a table and then runs the slot once for each
// row.
class TestMainStartup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { platform::help::install(*qApp); }

    void firstRunStartsWithEverythingOnAndOnlyFileAndHelp()
    {
        MainFixture m;
        // With no settings file found, start-up writes one: a digit each for toolbar, hints and
        // status bar, in that order, 1 meaning on.
        QCOMPARE(readBytes(m.dir.file("mjl.ini")), QByteArray("111"));
        QCOMPARE(m.form->windowTitle(), QStringLiteral("Marjolet  Ver 0.9b"));
        // The window has not been shown yet, and isVisible() is false for everything inside a
        // hidden window. isHidden() tells whether the panel itself was switched off.
        QVERIFY(!m.form->SpeedPanel->isHidden());
        QVERIFY(!m.form->StatusBar->isHidden());
        QVERIFY(platform::hints::enabled());
        QCOMPARE(platform::hints::showDelay(), 500);
        // A first run keeps the shorter 2500 ms although hints are on; a file whose second digit
        // is 1 gives 5000, as the table of viewSettingsAreReadLeniently shows.
        QCOMPARE(platform::hints::hideDelay(), 2500);
        for (const char* mark : {"toolbar", "Hints1", "StatusBar1"})
            QVERIFY(m.form->item(QLatin1String(mark))->isChecked());

        // Checked twice, at start-up and again after the last recipe window has closed, so that
        // closing must bring back exactly the state from before.
        auto noWindowState = [&] {
            for (const char* menu : {"File1", "Help1", "File2", "Help2"})
                QVERIFY2(visible(*m.form, menu), menu);
            for (const char* menu :
                 {"Edit", "Internet1", "Window1", "Edit1", "Internet2", "Window2"})
                QVERIFY2(!visible(*m.form, menu), menu);
            for (const char* item : {"FileCloseItem", "FileSaveItem", "FileSaveAsItem", "Print1",
                                     "PrintPreview1", "ExportPdf1", "Close1", "Save1", "SaveAs1",
                                     "Print2", "PrintPreview2", "ExportPdf2"})
                QVERIFY2(!enabled(*m.form, item), item);
            for (const char* b : {"SaveBtn", "SpeedButton2", "SpeedButton5", "SpeedButton6",
                                  "SpeedButton7", "SpeedButton8"})
                QVERIFY2(!m.button(b)->isEnabled(), b);
            for (const char* b : {"SpeedButton1", "OpenBtn", "SpeedButton3", "SpeedButton4",
                                  "SpeedButton13", "ExitBtn"})
                QVERIFY2(m.button(b)->isEnabled(), b);
        };
        noWindowState();

        // One recipe window is enough to show the six hidden menus and to enable the twelve items
        // and six buttons.
        m.trigger("FileNewItem");
        for (const char* menu : {"Edit", "Internet1", "Window1", "Edit1", "Internet2", "Window2"})
            QVERIFY2(visible(*m.form, menu), menu);
        for (const char* item :
             {"FileCloseItem", "FileSaveItem", "FileSaveAsItem", "Print1", "PrintPreview1",
              "ExportPdf1", "Close1", "Save1", "SaveAs1", "Print2", "PrintPreview2", "ExportPdf2"})
            QVERIFY2(enabled(*m.form, item), item);
        for (const char* b : {"SaveBtn", "SpeedButton2", "SpeedButton5", "SpeedButton6",
                              "SpeedButton7", "SpeedButton8"})
            QVERIFY2(m.button(b)->isEnabled(), b);

        m.trigger("FileCloseItem");
        QCOMPARE(m.windows(), 0);
        noWindowState();
        QVERIFY(m.dialogs.shown.isEmpty());
    }

    void toolbarButtonsAndTheWindowsHaveTheirPictures()
    {
        MainFixture m;
        // Counts the pixels that are not fully transparent. An icon without a picture gives an
        // empty image and so a count of 0.
        auto opaquePixels = [](const QIcon& icon, int size) {
            const QImage image = icon.pixmap(size, size).toImage();
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    n += qAlpha(image.pixel(x, y)) > 0;
            return n;
        };
        const QList<QToolButton*> buttons = m.form->SpeedPanel->findChildren<QToolButton*>();
        QCOMPARE(buttons.size(), 12);
        // More than 16 of the 256 pixels must be painted, over one full row's worth, so a nearly
        // blank picture fails too. The 48-pixel program icon below needs more than 192 of its
        // 2304.
        for (QToolButton* b : buttons)
            QVERIFY2(opaquePixels(b->icon(), 16) > 16, qPrintable(b->objectName()));
        QVERIFY(opaquePixels(app::programIcon(), 48) > 48 * 4);
        // The program's picture is the very file the desktop's icon theme is given.
        QFile resource(":/icons/marjolet.svg");
        QVERIFY(resource.open(QIODevice::ReadOnly));
        QCOMPARE(resource.readAll(), readBytes(MARJOLET_ICON_FILE));
    }

    void withoutAnIconThemeThePicturesAreOurSvgFiles()
    {
        const QString theme = QIcon::themeName();
        // Set before the fixture is made, so that the window looks up its icons under a theme that
        // does not exist and has to use its own files.
        QIcon::setThemeName(QStringLiteral("no-such-theme"));
        // The theme name belongs to the whole process. The guard puts it back even when a failed
        // check leaves the test early, and since it is declared before the fixture it does so
        // after the window is gone.
        const auto restore = qScopeGuard([&] { QIcon::setThemeName(theme); });
        MainFixture m;
        auto image = [](const QIcon& icon, int size) { return icon.pixmap(size, size).toImage(); };
        // Draws the file through QIcon at the same size as the button's picture, so the two images
        // can be compared pixel for pixel.
        auto drawn = [&](const QString& file, int size) {
            return image(QIcon(QStringLiteral(MARJOLET_ICONS_DIR "/") + file), size);
        };
        // Each toolbar button shows its own picture of data/icons/theme.
        QStringList shown;
        for (QToolButton* b : m.form->SpeedPanel->findChildren<QToolButton*>()) {
            const QImage button = image(b->icon(), 16);
            // Each button is compared with every file. One that matches nothing is missing from
            // the list and one that matches two files is there twice, so the comparison below
            // holds only if each has just its own picture.
            for (const QString& file : QDir(MARJOLET_ICONS_DIR "/theme").entryList({"*.svg"})) {
                if (button == drawn("theme/" + file, 16))
                    shown << b->objectName() + ' ' + file;
            }
        }
        QCOMPARE(shown,
                 QStringList({"SpeedButton1 document-new.svg", "OpenBtn document-open.svg",
                              "SaveBtn document-save.svg", "SpeedButton2 document-print.svg",
                              "SpeedButton3 document-page-setup.svg",
                              "SpeedButton4 preferences-system.svg", "SpeedButton5 edit-undo.svg",
                              "SpeedButton6 edit-cut.svg", "SpeedButton7 edit-copy.svg",
                              "SpeedButton8 edit-paste.svg", "SpeedButton13 help-about.svg",
                              "ExitBtn application-exit.svg"}));
        for (int size : {16, 32}) {
            // Two null images are equal, so a missing file could pass the comparison below; this
            // makes sure that there is a picture to compare with.
            QVERIFY(!drawn("theme/folder.svg", size).isNull());
            QCOMPARE(image(category::folderPicture(), size), drawn("theme/folder.svg", size));
        }
        QVERIFY(!drawn("envelope.svg", 32).isNull());
        QCOMPARE(image(m.form->mailDialog().windowIcon(), 32), drawn("envelope.svg", 32));
    }

    // Each row names a menu item and gives its caption, its shortcut and its status bar hint; an
    // empty string means that it has none. Captions are not always the same in both menus: "Help
    // on Help" ends in dots in the main menu and not in the pop-up.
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
        QTest::newRow("Export Recipes")
            << "ExportRecipes1"
            << "&Export Recipes..."
            << ""
            << "Write recipes to a file that other recipe programs read";
        QTest::newRow("Print Preview") << "PrintPreview1"
                                       << "Print Pre&view..."
                                       << ""
                                       << "Show the recipe as it will print";
        QTest::newRow("Export as PDF, pop-up") << "ExportPdf2"
                                               << "Export as P&DF..."
                                               << ""
                                               << "Write the recipe to a PDF file as it prints";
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
        // toString() gives the portable form of the keys, "Ctrl+N", whatever the platform or
        // language; an item without a shortcut gives an empty string.
        QCOMPARE(a->shortcut().toString(), shortcut);
        QCOMPARE(a->statusTip(), hint);
    }

    // The items added to the File menu keep its keys: each has a letter no other item has, and
    // Alt+F then X still reaches Exit alone.
    void addedFileItemsHaveKeysOfTheirOwn()
    {
        MainFixture m;
        for (const char* menu : {"File1", "File2"}) {
            // Captions by the lower-case letter that follows their "&": "E&xit" goes under x,
            // "Export as P&DF..." under d.
            QMap<QChar, QStringList> byKey;
            for (QAction* a : m.form->item(menu)->menu()->actions()) {
                const qsizetype amp = a->text().indexOf(QLatin1Char('&'));
                // Separators and captions without a key have no "&" and are left out.
                if (amp >= 0)
                    byKey[a->text().at(amp + 1).toLower()] << a->text();
            }
            for (const char* caption :
                 {"E&xit", "Print Pre&view...", "Export as P&DF...", "&Export Recipes..."}) {
                const QString c = QLatin1String(caption);
                // The letter's list must hold this caption and nothing else. A second item on x,
                // for instance, would make the list two long, and Alt+F, X would no longer go
                // straight to Exit. The letters of the other items are not compared with one
                // another.
                QCOMPARE(byKey.value(c.at(c.indexOf(QLatin1Char('&')) + 1).toLower()),
                         QStringList({c}));
            }
        }
    }

    // Compares whole lists of object names, so an item added, removed or moved has to be entered
    // here as well. The two File menus run in parallel but their names do not follow one pattern:
    // the pop-up has Options1 where the main menu has Option1, so each list is written out.
    void popUpMenuOrder()
    {
        MainFixture m;
        QStringList names;
        for (QAction* a : m.form->PopupMenu1->actions())
            names << a->objectName();
        QCOMPARE(names, QStringList({"File2", "Edit1", "Internet2", "Window2", "Help2", "N5",
                                     "toolbar", "Hints1", "StatusBar1"}));
        QStringList file;
        for (QAction* a : m.form->item("File2")->menu()->actions())
            file << a->objectName();
        QCOMPARE(file,
                 QStringList({"New1", "NewCategory2", "RecipeBook2", "ImportRecipes2",
                              "ExportRecipes2", "ShowShoppingList2", "Open1", "Close1", "Save1",
                              "SaveAs1", "N6", "Print2", "PrintPreview2", "ExportPdf2",
                              "PrinterSetup3", "N7", "Options1", "N8", "Exit1"}));
        QStringList mainFile;
        for (QAction* a : m.form->item("File1")->menu()->actions())
            mainFile << a->objectName();
        QCOMPARE(
            mainFile,
            QStringList({"FileNewItem", "NewCategory1", "RecipeBook1", "ImportRecipes1",
                         "ExportRecipes1", "ShowShoppingList1", "FileOpenItem", "FileCloseItem",
                         "FileSaveItem", "FileSaveAsItem", "N2", "Print1", "PrintPreview1",
                         "ExportPdf1", "PrinterSetup1", "N3", "Option1", "N1", "FileExitItem"}));
    }

    // A setting is on only when the character in its place is "1"; any other character, or none,
    // means off. Characters after the third are ignored, and Ctrl+Z ends the text as it does in
    // old DOS files. The hide delay follows the hints: 5000 ms when the file turns them on, 2500
    // when it does not.
    void viewSettingsAreReadLeniently_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("toolbar");
        QTest::addColumn<bool>("hints");
        QTest::addColumn<bool>("statusBar");
        QTest::addColumn<int>("hideDelay");
        QTest::newRow("111") << QByteArray("111") << true << true << true << 5000;
        QTest::newRow("010") << QByteArray("010") << false << true << false << 5000;
        QTest::newRow("empty") << QByteArray() << false << false << false << 2500;
        QTest::newRow("single 1") << QByteArray("1") << true << false << false << 2500;
        // The carriage return takes the second place and the line feed the third; neither is "1",
        // so both settings are off.
        QTest::newRow("1 CR LF") << QByteArray("1\r\n") << true << false << false << 2500;
        QTest::newRow("Y11") << QByteArray("Y11") << false << true << true << 5000;
        // The literal is in two parts because a hex escape takes in every hex digit after it: in
        // one piece, the two 1s would become part of the escape. Reading stops at the first byte,
        // so those 1s turn nothing on.
        QTest::newRow("Ctrl+Z 11") << QByteArray("\x1a"
                                                 "11")
                                   << false << false << false << 2500;
        QTest::newRow("1 Ctrl+Z 1") << QByteArray("1\x1a"
                                                  "1")
                                    << true << false << false << 2500;
        QTest::newRow("seven 1s") << QByteArray("1111111") << true << true << true << 5000;
    }

    void viewSettingsAreReadLeniently()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, toolbar);
        QFETCH(bool, hints);
        QFETCH(bool, statusBar);
        QFETCH(int, hideDelay);
        // The file is written before the main window is made, since the window reads it while
        // starting.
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
        // The toolbar digit is turned round and the others are written as they were understood,
        // not as they stood. "Y11" becomes 111, "1" with CR LF becomes 000, and seven 1s shrink to
        // 011.
        QCOMPARE(readBytes(m.dir.file("mjl.ini")),
                 QByteArray(!toolbar ? "1" : "0") + (hints ? "1" : "0") + (statusBar ? "1" : "0"));
        QCOMPARE(platform::hints::hideDelay(), hideDelay); // toggles leave the timing alone
    }

    // Every toggle writes the file at once. The contents go from 111 to 011 and back, then through
    // 101 when the hints go off to 100 when the status bar follows.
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
        m.trigger("Hints1");
        QVERIFY(!platform::hints::enabled());
        m.trigger("StatusBar1");
        QVERIFY(m.form->StatusBar->isHidden());
        QCOMPARE(readBytes(m.dir.file("mjl.ini")), QByteArray("100"));
        QVERIFY(m.dialogs.shown.isEmpty());
    }

    void readOnlyProgramDirectory()
    {
        TestProgramDir outer;
        const QString locked = outer.file("locked");
        ReadOnlyDir readOnly(locked);
        // Where the directory cannot be made read-only there is nothing to test, so the test is
        // skipped and the reason given.
        if (!readOnly.ok())
            QSKIP(qPrintable(readOnly.why()));
        // Has to come before the form is made, because start-up looks for mjl.ini in this
        // directory and would write it there.
        platform::setProgramDirForTesting(locked);
        ScriptedDialogs dialogs;
        // The hints switch is shared by the whole program and not held by the form, so a value
        // left by an earlier test could reach this one. It starts from a known state.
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
        // Two boxes for one toggle: the first write fails and is answered with Retry, the second
        // fails and is answered with Abort. No answer may be left over, and no further box may
        // have come up.
        QCOMPARE(dialogs.messages(), QStringList({kCannotWriteIni, kCannotWriteIni}));
        QCOMPARE(dialogs.shown[0].buttons, platform::Buttons::AbortRetry);
        QVERIFY(dialogs.unexpected.isEmpty());
        QCOMPARE(dialogs.pending(), 0);
        QVERIFY(form.SpeedPanel->isHidden());
        QVERIFY(!form.item("toolbar")->isChecked());
        QVERIFY(!QFile::exists(locked + "/mjl.ini"));
    }

    void retryAfterTheProtectionIsLiftedWrites()
    {
        MainFixture m;
        const QString ini = m.dir.file("mjl.ini");
        // Start-up has already written the file, and a folder of the same name cannot be made
        // while it is there.
        QFile::remove(ini);
        QDir().mkdir(ini); // a folder in its place: the file cannot be created
        // The action given with the answer removes the folder, so the repeated write succeeds.
        // That is why only one message is expected.
        m.dialogs.answer(platform::Answer::Retry, [&] { QDir().rmdir(ini); });
        m.trigger("StatusBar1");
        QCOMPARE(m.dialogs.messages(), QStringList({kCannotWriteIni}));
        QCOMPARE(readBytes(ini), QByteArray("110"));
    }

    // The print style chosen in the options dialog comes back in the next run, from a file of its
    // own; mjl.ini stays its three bytes.
    void printStyleIsKeptBetweenRuns()
    {
        MainFixture m;
        m.show();
        whenModal([&](QWidget* w) {
            // The size starts at 12, so one step up gives the 13 expected in the file. Keys go
            // straight to the controls, as a user would change them.
            QTest::keyClick(w->findChild<QWidget*>("SpinEdit1"), Qt::Key_Up);
            QTest::keyClick(w->findChild<QWidget*>("ComboBox3"), Qt::Key_Down); // Underline
            w->findChild<QPushButton*>("Button3")->click();                     // OK
        });
        m.trigger("Options1");
        // Four lines in a fixed order, font name, colour, size and style, each ended by CR LF, the
        // last one included.
        QCOMPARE(readBytes(m.dir.file("printstyle.ini")),
                 QByteArray("Courier New\r\n#000000\r\n13\r\nUnderline\r\n"));
        QCOMPARE(readBytes(m.dir.file("mjl.ini")), QByteArray("111"));

        // The old window must be gone before the next one starts, as between two runs. The
        // assignment alone would make the new window first and delete the old one after it.
        m.form.reset();
        m.form = std::make_unique<TMainForm>(m.dialogs);
        QCOMPARE(m.form->PrintStyle.PrintFontName, QStringLiteral("Courier New"));
        QCOMPARE(m.form->PrintStyle.PrintFontColor, QColor(0, 0, 0));
        QCOMPARE(m.form->PrintStyle.PrintFontSize, 13);
        QCOMPARE(m.form->PrintStyle.PrintFontStyle, print::TitleStyle::Underline);
    }

    void printStyleAtStartUp_data()
    {
        QTest::addColumn<QByteArray>("file"); // empty: none
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        QTest::newRow("no file") << QByteArray() << "Courier New" << 12;
        // The file starts with a byte order mark, which must not become part of the font name. The
        // name itself has letters outside ASCII.
        QTest::newRow("kept, in UTF-8")
            << QByteArray("\xEF\xBB\xBFIPA\xE3\x82\xB4\xE3\x82\xB7"
                          "\xE3\x83\x83\xE3\x82\xAF\r\n#ff0000\r\n20\r\nBold\r\n")
            << "IPAゴシック" << 20;
        // One bad line spoils the whole file: size 99 is refused, and Arial, although a good name,
        // gives way to Courier New along with it.
        QTest::newRow("broken: size out of range")
            << QByteArray("Arial\r\n#ff0000\r\n99\r\nBold\r\n") << "Courier New" << 12;
    }
    void printStyleAtStartUp()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, name);
        QFETCH(int, size);
        MainFixture m([&](TestProgramDir& dir) {
            // An empty value in the table means that no file is made at all.
            if (!file.isEmpty())
                writeBytes(dir.file("printstyle.ini"), file);
        });
        QCOMPARE(m.form->PrintStyle.PrintFontName, name);
        QCOMPARE(m.form->PrintStyle.PrintFontSize, size);
        QVERIFY(m.dialogs.shown.isEmpty()); // start-up says nothing
        // Start-up writes no print style file and leaves one it could not use as it was.
        if (file.isEmpty())
            QVERIFY(!QFile::exists(m.dir.file("printstyle.ini")));
        else
            QCOMPARE(readBytes(m.dir.file("printstyle.ini")), file);
    }
};

QTEST_MAIN(TestMainStartup)
#include "test_startup.moc"
