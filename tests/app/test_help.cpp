// Hints, help and the dialogs the main window opens.

#include "MainTests.h"

#include <QTextBrowser>

namespace {

// Looks the viewer up by object name among the application's top-level widgets, so a test can
// reach its buttons. The list also holds hidden windows, so a viewer that was closed earlier may
// still be found. The result is null when no such window exists, and callers check it before use.
QWidget* helpViewer()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("HelpViewer"))
            return w;
    }
    return nullptr;
}

} // namespace

class TestMainHelp : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Both are installed once on the application, before the first test builds a main window,
        // and the tests then read their results through the free functions of platform::hints and
        // platform::help.
        platform::hints::install(*qApp);
        platform::help::install(*qApp);
    }

    void statusBarShowsLongHintsAlsoWithTooltipsOff()
    {
        // The lambda has to fill the program directory before the form starts, because the view
        // settings are read at start-up. The digits stand for toolbar, hints and status bar, so
        // "101" leaves just the hints off.
        MainFixture m([](TestProgramDir& d) { writeBytes(d.file("mjl.ini"), "101"); });
        QVERIFY(!platform::hints::enabled());
        QToolButton* open = m.button("OpenBtn");
        // With hints off the short text is still set on the button. The long text travels
        // separately as the status tip, which is why it can reach the status bar.
        QCOMPARE(open->toolTip(), QStringLiteral("Open..."));
        QStatusTipEvent tip(open->statusTip());
        QApplication::sendEvent(open, &tip);
        QCOMPARE(m.form->StatusBar->currentMessage(), QStringLiteral("Open an existing file"));
        // An empty tip is what clears the message. The braces matter: with round brackets the line
        // would declare a function instead of an object.
        QStatusTipEvent none{QString()};
        QApplication::sendEvent(open, &none);
        QCOMPARE(m.form->StatusBar->currentMessage(), QString());
    }

    void statusHintGoesWhenThePointerLeavesOrItsWindowCloses()
    {
        MainFixture m;
        m.show();
        const QString okHint =
            QStringLiteral("Click here to apply your changes and close this dialog");
        // Sends the enter event by hand, so the test doesn't depend on where the real pointer is.
        // The event carries the same spot, (1, 1) in the widget, as local, window and global
        // position.
        auto enter = [](QWidget* w) {
            QEnterEvent e(QPointF(1, 1), QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)));
            QApplication::sendEvent(w, &e);
        };
        QStringList seen;
        // The callback has to be registered before the command, because the command doesn't return
        // until the dialog closes. What it sees is gathered in a list and compared afterwards,
        // since a failing QCOMPARE in a lambda leaves just the lambda.
        whenModal([&](QWidget* d) {
            d->findChild<QCheckBox*>("CheckBox1")->click(); // OK is enabled once something differs
            auto* ok = d->findChild<QPushButton*>("Button3");
            enter(ok);
            seen << m.form->StatusBar->currentMessage();
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(ok, &leave);
            seen << m.form->StatusBar->currentMessage();
            // The pointer enters a second time so that the hint is showing when the dialog closes.
            // Without it the leave event would already have cleared the bar and the last check
            // would prove nothing.
            enter(ok);
            seen << m.form->StatusBar->currentMessage();
            ok->click(); // the dialog closes under the pointer
        });
        m.trigger("Options1");
        QCOMPARE(seen, QStringList({okHint, QString(), okHint}));
        QCOMPARE(m.form->StatusBar->currentMessage(), QString());
    }

    void f1AsksForTheFocusedWindowsTopic()
    {
        MainFixture m;
        // The help file goes into the program directory under the name that the requests below
        // carry in their path.
        QFile::copy(MARJOLET_HELP_FILE, m.dir.file("mjl.hlp"));
        m.show();
        m.form->setFocus();
        QTest::keyClick(m.form.get(), Qt::Key_F1);
        // A request reads "context", the topic number and the path of the help file. The number
        // follows the focus: 1003 for the main window itself, 1001 once a recipe field has it.
        QCOMPARE(platform::help::lastRequest(), "context 1003 " + m.dir.file("mjl.hlp"));
        QVERIFY(platform::help::shownText().contains("The main window holds your open recipes"));
        m.trigger("FileNewItem");
        m.active()->Edit2->setFocus();
        QTest::keyClick(m.active()->Edit2, Qt::Key_F1);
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

    void helpViewerGoesBackAndForward()
    {
        MainFixture m;
        QFile::copy(MARJOLET_HELP_FILE, m.dir.file("mjl.hlp"));
        m.trigger("HelponHelp1");
        QWidget* viewer = helpViewer();
        QVERIFY(viewer);
        QVERIFY(platform::help::shownText().contains(
            "The Back and Forward buttons at the top of this window"));
        auto* back = viewer->findChild<QPushButton*>("Back");
        auto* forward = viewer->findChild<QPushButton*>("Forward");
        auto* contents = viewer->findChild<QPushButton*>("Contents");
        QVERIFY(back && forward && contents);
        QCOMPARE(QStringList({back->text(), forward->text(), contents->text()}),
                 QStringList({"&Back", "&Forward", "&Contents"}));
        // One page has been shown so far, so there is nothing to go to in either direction.
        QVERIFY(!back->isEnabled());
        QVERIFY(!forward->isEnabled());

        // From here the history grows to three pages: Help on Help, Contents and topic 1001. Two
        // steps back reach the first page and switch Back off; two steps forward reach the third
        // and switch Forward off.
        contents->click();
        QVERIFY(platform::help::shownTitle().endsWith("Contents"));
        // Emitting the browser's signal stands in for a click on a link, so the test needn't find
        // the link on the page. Links to topics have the form "topic:" and the key.
        emit viewer->findChild<QTextBrowser*>()->anchorClicked(QUrl("topic:1001"));
        QVERIFY(platform::help::shownText().contains("A recipe has five fields"));
        back->click();
        QVERIFY(platform::help::shownTitle().endsWith("Contents"));
        back->click();
        QVERIFY(platform::help::shownText().contains("Press F1"));
        QVERIFY(!back->isEnabled());
        forward->click();
        forward->click();
        QVERIFY(platform::help::shownText().contains("A recipe has five fields"));
        QVERIFY(!forward->isEnabled());
        // A page opened after going back drops the pages ahead of it.
        back->click();
        // Contents is the current page here with 1001 ahead of it. Opening the keys topic takes
        // the place of 1001, so Forward is off and one step back shows Contents again.
        emit viewer->findChild<QTextBrowser*>()->anchorClicked(QUrl("topic:keys"));
        QVERIFY(!forward->isEnabled());
        back->click();
        QVERIFY(platform::help::shownTitle().endsWith("Contents"));

        // Escape closes it, wherever its focus is.
        for (QWidget* focus : {static_cast<QWidget*>(contents),
                               static_cast<QWidget*>(viewer->findChild<QTextBrowser*>())}) {
            // Escape has hidden the viewer by the second round, so it is shown again through the
            // same pointer. Focus takes effect in the active window, and activation arrives with a
            // delay, hence the wait.
            viewer->show();
            viewer->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(viewer));
            focus->setFocus();
            QTest::keyClick(focus, Qt::Key_Escape);
            QVERIFY(!viewer->isVisible());
        }
    }

    void everyTopicIsInTheContentsAndTheKeysTopicHasEveryShortcut()
    {
        MainFixture m;
        QFile help(MARJOLET_HELP_FILE);
        QVERIFY(help.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(help.readAll());
        QStringList keys;
        for (const QString& line : text.split('\n')) {
            // A topic starts with a line of "@@ " and its key, so the second word is the key: a
            // line beginning "@@ keys" gives "keys".
            if (line.startsWith("@@ "))
                keys << line.section(' ', 1, 1);
        }
        // The contents topic must come first, because the section taken below as its text is
        // simply the first one in the file.
        QCOMPARE(keys.first(), QStringLiteral("contents"));
        for (const char* topic : {"printing", "recipefile", "keys", "book"})
            QVERIFY2(keys.contains(topic), topic);
        for (platform::help::Context c : platform::help::kContexts) // every window's own topic
            QVERIFY2(keys.contains(QString::number(int(c))), qPrintable(QString::number(int(c))));
        // Field 0 is whatever stands before the first mark, so field 1 is the text from the first
        // mark to the second, which is the contents topic.
        const QString contents = text.section("@@ ", 1, 1);
        for (const QString& key : keys.mid(1))
            QVERIFY2(contents.contains("href=\"topic:" + key + "\""), qPrintable(key));

        // The first cut drops everything up to the keys topic and the second ends it at the next
        // mark, so a shortcut mentioned in another topic doesn't count.
        const QString keysTopic = text.section("@@ keys", 1, 1).section("@@ ", 0, 0);
        QStringList missing;
        // Goes through the form's actions at any depth, so a new command with a shortcut fails
        // here until the help lists it in a table cell of its own, such as "<td>Ctrl+N</td>". The
        // gaps are collected so that one run names them together.
        for (QAction* a : m.form->findChildren<QAction*>()) {
            const QString key = a->shortcut().toString();
            if (!key.isEmpty() && !keysTopic.contains("<td>" + key + "</td>"))
                missing << key;
        }
        QCOMPARE(missing, QStringList());
    }

    void helpOpensBelowTheMainWindowsMenuBar()
    {
        MainFixture m;
        QFile::copy(MARJOLET_HELP_FILE, m.dir.file("mjl.hlp"));
        m.form->resize(760, 560); // the screen is 800 by 600
        m.show();
        m.trigger("Contents1");
        QWidget* viewer = helpViewer();
        QVERIFY(viewer && viewer->isVisible());
        QMenuBar* bar = m.form->menuBar();
        // The point at the bar's height is the first row below it, in screen coordinates like
        // frameGeometry. The viewer's frame may therefore touch the menu bar but not cover it.
        const int barBottom = bar->mapToGlobal(QPoint(0, bar->height())).y();
        QVERIFY2(viewer->frameGeometry().top() >= barBottom,
                 qPrintable(
                     QStringLiteral("%1 < %2").arg(viewer->frameGeometry().top()).arg(barBottom)));
        // The top right corner must also lie within the main window, so the viewer can't have slid
        // off to the right.
        QVERIFY(m.form->frameGeometry().contains(viewer->frameGeometry().topRight()));
    }

    // The help viewer belongs to the main window, which a window manager then keeps below it: a
    // click on the main window no longer loses it behind (tests/e2e/windows_above.sh shows it
    // under openbox, with the recipe book).
    void helpStaysAboveTheMainWindow()
    {
        MainFixture m;
        QFile::copy(MARJOLET_HELP_FILE, m.dir.file("mjl.hlp"));
        m.show();
        m.trigger("Contents1");
        QWidget* viewer = helpViewer();
        QVERIFY(viewer && viewer->isVisible());
        // Both windows have to be shown before this, since windowHandle is null until the native
        // window exists.
        QCOMPARE(viewer->windowHandle()->transientParent(), m.form->windowHandle());
    }

    // Qt calls this first and then runs the test of the same name once for each row. The menu bar
    // and the pop-up menu have separate actions, so each needs its own row.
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
        whenModal([&](QWidget* w) {
            // The title is copied out before the dialog closes, because it is compared after the
            // command has returned.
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
            // On a first run the three settings are on. The first box turns the toolbar off and
            // the third the status bar, while the second, for the hints, stays as it was, which
            // gives "010" in the file.
            w->findChild<QCheckBox*>("CheckBox1")->click();
            w->findChild<QCheckBox*>("CheckBox3")->click();
            // F1 goes by the focused control, so the dialog must be the active window first.
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w));
            QWidget* box = w->findChild<QWidget*>("CheckBox2");
            box->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), box);
            QTest::keyClick(box, Qt::Key_F1);
            // Takes the number out of the request: the second word of "context 1005" and the path
            // is 1005. The variable starts at 0, so a callback that stops early fails the
            // comparison below.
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
        QVERIFY(!m.form->SpeedPanel->isHidden());
        QCOMPARE(readBytes(m.dir.file("mjl.ini")), QByteArray("110"));
    }

    // F1 in the import and the export dialog shows the topic on importing and exporting.
    void importAndExportHaveATopic_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("Import") << "ImportRecipes1";
        QTest::newRow("Export") << "ExportRecipes1";
    }
    void importAndExportHaveATopic()
    {
        QFETCH(QString, command);
        MainFixture m;
        QFile::copy(MARJOLET_HELP_FILE, m.dir.file("mjl.hlp"));
        m.show();
        QString request, title, text;
        whenModal([&](QWidget* w) {
            w->activateWindow();
            // The dialog gives the focus to its control once it is active, a moment after it
            // shows (later on a loaded machine): F1 typed before then goes to no control of it.
            const bool focused = QTest::qWaitFor([w] {
                QWidget* focus = QApplication::focusWidget();
                return w->isActiveWindow() && focus && (focus == w || w->isAncestorOf(focus));
            });
            if (focused) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
                request = platform::help::lastRequest();
                title = platform::help::shownTitle();
                text = platform::help::shownText();
            }
            // The dialog is closed even when the focus never arrived, or the command would not
            // return. The strings are then still empty and the comparisons below report the
            // failure.
            w->close();
        });
        m.form->item(command)->trigger();
        QCOMPARE(request, "context 1006 " + m.dir.file("mjl.hlp"));
        QCOMPARE(title, QStringLiteral("Marjolet Help - Importing and exporting recipes"));
        QVERIFY(text.contains(
            "Import Recipes in the File menu brings in recipes kept by other programs"));
    }

    void emailTakesWhatIsOnScreen()
    {
        MainFixture m;
        writeBytes(m.dir.file("tea.txt"), kTea);
        TMDIChild* w = m.open(m.dir.file("tea.txt"));
        // Two fields are changed after opening and not saved. The mail must carry these new texts
        // along with the ingredients as they were read from the file.
        w->Edit2->setText("Mint tea");
        w->Memo2->setText("Boil.\r\nSteep.");
        QString title;
        whenModal([&](QWidget* d) {
            title = d->windowTitle();
            d->findChild<QPushButton*>("Button2")->click(); // Cancel E-mail
        });
        m.trigger("Emailthisrecipetoafriend2");
        QCOMPARE(title, QStringLiteral("E-mail a Recipe"));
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
        // Makes the remembered copies equal to the fields first, so that a change to either by the
        // print commands shows in the comparison below.
        w->rememberFields();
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
        // No help file was copied into the program directory this time. The failure must be told
        // on the viewer's page, without a message box.
        m.trigger("Contents1");
        QVERIFY(platform::help::shownText().contains("could not be opened"));
        QVERIFY(m.dialogs.shown.isEmpty());
    }
};

// Provides main with the QApplication that initTestCase uses. The moc output is included after the
// class because a Q_OBJECT class defined in a .cpp file needs it there.
QTEST_MAIN(TestMainHelp)
#include "test_help.moc"
