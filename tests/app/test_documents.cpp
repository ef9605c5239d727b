// Recipe documents through the main window: new, open, save, close and exit, and how each fails.

#include "MainTests.h"

// Each test builds its own MainFixture with its own directory and main window. The pattern is to
// queue the answers first, then trigger a menu item by its object name, then compare the messages,
// windows and files. Answers come first because a dialog is answered while the trigger is still
// running.
class TestMainDocuments : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { platform::help::install(*qApp); }

    void tenWindowsAtMost()
    {
        MainFixture m;
        for (int i = 1; i <= 10; ++i) {
            m.trigger("FileNewItem");
            QCOMPARE(m.active()->caption(), QStringLiteral("Untitled%1").arg(i));
        }
        TMDIChild* tenth = m.active();
        // One Ok for each refusal: first New, then Open, meets the limit at ten windows. Both have
        // to leave the tenth window active, and the empty fields checked at the end show that the
        // tea file was not loaded into an existing window.
        m.dialogs.answer(platform::Answer::Ok);
        m.trigger("FileNewItem");
        writeBytes(m.dir.file("tea.txt"), kTea);
        m.dialogs.answerOpen(m.dir.file("tea.txt"));
        m.dialogs.answer(platform::Answer::Ok);
        m.trigger("FileOpenItem");
        QCOMPARE(m.dialogs.messages(), QStringList({kTooMany, kTooMany}));
        QCOMPARE(m.windows(), 10);
        QCOMPARE(m.active(), tenth);
        for (TMDIChild* w : m.form->documents().windows())
            QCOMPARE(m.fields(w), QStringList({"", "", "", "", ""}));
    }

    // The number is the count of open windows plus one, not a running counter. With Untitled1
    // closed, one window is left, so the next is again Untitled2 and two windows carry the same
    // caption.
    void newNumbersByTheCountOfOpenWindows()
    {
        MainFixture m;
        m.trigger("FileNewItem");
        TMDIChild* first = m.active();
        m.trigger("FileNewItem");
        first->frame()->close();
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
        // Return in the memo has to reach the file as a carriage return and a line feed, whatever
        // the platform's own line ending.
        QTest::keyClick(w->Memo1, Qt::Key_Return);
        QTest::keyClicks(w->Memo1, "1 cup milk");
        QTest::keyClicks(w->Memo2, "Whisk.");
        QTest::keyClicks(w->Edit3, "old cookbook");
        const QString path = m.dir.file("Pancakes.txt");
        m.dialogs.answerSave(path);
        m.trigger("FileSaveItem");

        // A reference into the list of shown dialogs, so it is used up before another dialog can
        // be added to that list.
        const auto& save = m.dialogs.shown.last();
        QCOMPARE(save.kind, ScriptedDialogs::Kind::Save);
        QCOMPARE(save.file.title, QStringLiteral("Save File As..."));
        QCOMPARE(save.file.fileName, QStringLiteral("Pancakes.txt"));
        QCOMPARE(save.file.defaultSuffix, QStringLiteral("txt"));
        QCOMPARE(save.file.filter, QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*"));
        // The literal is broken before "2 eggs" because a zero escape directly followed by the
        // digit 2 would be read as one octal escape. The length is 10 + 8 + 18 + 6 + 12 characters
        // of text and five pairs of zero bytes, 64 in all.
        const QByteArray expected("1 May 2001\0\0Pancakes\0\0"
                                  "2 eggs\r\n1 cup milk\0\0"
                                  "Whisk.\0\0old cookbook\0\0",
                                  64);
        QCOMPARE(readBytes(path), expected);
        QCOMPARE(w->caption(), QStringLiteral("Pancakes"));
        // Tag 1 together with the path in Label6 marks a window bound to a file, which is why the
        // next Save needs no dialog. A window without a file has Tag 0.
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
        // Opening also fills the saved copies of the fields. Closing asks its question when the
        // fields differ from these copies, so they have to match right after a load.
        QCOMPARE(m.copies(again), m.fields(again));
        QCOMPARE(again->caption(), QStringLiteral("Pancakes"));
        const auto& open = m.dialogs.shown.last();
        QCOMPARE(open.file.title, QStringLiteral("Open File"));
        // This filter says "All files" where the Save dialog's says "All Files"; the tests hold
        // each to its own spelling.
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
        // Another program's bytes in the file are written over only once the user says so.
        writeBytes(path, "overwritten");
        m.dialogs.answer(platform::Answer::Yes);
        m.trigger("FileSaveItem");
        QCOMPARE(m.dialogs.messages(),
                 QStringList({"Confirm: The file was changed by another program since you "
                              "opened it. Replace it?"}));
        QCOMPARE(readBytes(path), kTea);
        m.trigger("FileCloseItem");
        QCOMPARE(m.windows(), 0);
        QVERIFY(m.dialogs.shown.size() == 2); // the open dialog and the question
    }

    // The limit on the date decides the first two rows: 48 characters load and 49 do not. A file
    // without any zero bytes is refused, whereas one that ends early is kept with what it has.
    void openRejectsOrKeepsAsTheFileDeserves_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<QString>("name");
        QByteArray date48(48, 'd');
        QTest::newRow("date of 48")
            << date48 + QByteArray("\0\0Soup\0\0\0\0\0\0\0\0", 14) << true << "Soup";
        QTest::newRow("date of 49")
            << QByteArray(49, 'd') + QByteArray("\0\0Soup\0\0\0\0\0\0\0\0", 14) << false << "";
        QTest::newRow("empty file") << QByteArray() << false << "";
        QTest::newRow("plain text") << QByteArray("Soup\r\nWater and salt, boiled for an hour "
                                                  "until it tastes of something.\r\n")
                                    << false << "";
        // The file stops in the directions, without their closing pair of zero bytes and without a
        // source, yet it counts as a recipe because the earlier fields are whole.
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
        // A refused file brings up one error box, which needs an Ok; a file that loads must bring
        // up none, so no answer is queued for it.
        TMDIChild* w =
            m.open(path, loads ? QList<platform::Answer>() : QList{platform::Answer::Ok});
        if (loads) {
            QVERIFY(w);
            QVERIFY(m.dialogs.messages().isEmpty());
            QCOMPARE(w->Edit2->text(), name);
            QCOMPARE(w->caption(), name);
            QCOMPARE(w->Tag, 1);
        } else {
            QCOMPARE(m.dialogs.messages(), QStringList({kInvalid}));
            // A file in the wrong format leaves no window behind, unlike a file that cannot be
            // read, which leaves an empty one.
            QCOMPARE(m.windows(), 0);
        }
        // Opening must not write to the file, whether it is accepted or refused.
        QCOMPARE(readBytes(path), file);
    }

    void unreadableFileLeavesAnUnboundWindow()
    {
        MainFixture m;
        const QString missing = m.dir.file("gone.txt");
        m.dialogs.answerOpen(missing);
        // Retry reads the file once more and fails again, which gives the second message; Abort
        // then gives up. The window stays open, but without a path or even an Untitled caption.
        m.dialogs.answer(platform::Answer::Retry);
        m.dialogs.answer(platform::Answer::Abort);
        m.trigger("FileOpenItem");
        TMDIChild* w = m.active();
        QCOMPARE(m.dialogs.messages(), QStringList({kCannotRead, kCannotRead}));
        QVERIFY(w);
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
        // Forgets the dialogs of the first part, so that the message list below holds only the
        // folder's error.
        m.dialogs.clear();
        m.dialogs.answerOpen(m.dir.file("folder"));
        m.dialogs.answer(platform::Answer::Abort);
        m.trigger("FileOpenItem");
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
        // The copies have to stay empty after a cancelled dialog. Had they taken over the name
        // Stew, the window would count as saved, and closing it would drop the recipe without a
        // question.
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
        m.dialogs.answer(platform::Answer::Yes);
        m.dialogs.answerSave(path);
        m.trigger("FileCloseItem");
        QCOMPARE(m.windows(), 0);
        QCOMPARE(readBytes(path), QByteArray("\0\0Soup\0\0\0\0\0\0\0\0", 14));
        Q_UNUSED(w);
    }

    // The proposed file name comes from the recipe's name, which may hold anything. Each slash
    // becomes a hyphen and the dots stay, so "../../etc/x" turns into "..-..-etc-x" and then gets
    // its suffix, a single name without a folder part.
    void proposedNameCannotLeaveTheFolder()
    {
        MainFixture m;
        m.newRecipe({.name = "../../etc/x"});
        m.dialogs.answerSave(std::nullopt);
        m.trigger("FileSaveAsItem");
        QCOMPARE(m.dialogs.shown.last().file.fileName, QStringLiteral("..-..-etc-x.txt"));
    }

    void changesThatCountAtClose_data()
    {
        // The index counts the fields from 0 in file order: 1 is the name, 3 the directions and 4
        // the source. A row with another index needs its own case in the switch of the test.
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("asks");
        QTest::newRow("recipe from") << 4 << "grandma" << true;
        // The tea file's directions are "Boil", so these rows differ from it by as little as a
        // final line break or one letter's case. The comparison has to be exact, without trimming
        // or folding case.
        QTest::newRow("a line break in the directions") << 3 << "Boil\r\n" << true;
        QTest::newRow("letter case") << 1 << "tea" << true;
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
        // Drops the record of the open dialog, so that only the close question, if there is one,
        // is compared below.
        m.dialogs.clear();
        if (asks)
            m.dialogs.answer(platform::Answer::No);
        m.trigger("FileCloseItem");
        QCOMPARE(m.windows(), 0);
        QCOMPARE(m.dialogs.messages(), asks ? QStringList({kAskSave}) : QStringList());
    }

    // Follows the starting folder through three steps: the program directory after start-up, the
    // desserts folder once a recipe was saved there, and the program directory again after the
    // toolbar setting was written.
    void dialogsStartInTheCurrentDirectory()
    {
        MainFixture m;
        QCOMPARE(QDir::currentPath(), m.dir.path()); // start-up made the program directory current
        QDir(m.dir.path()).mkdir("desserts");
        m.newRecipe({.name = "Flan"});
        m.dialogs.answerSave(m.dir.file("desserts/Flan.txt"));
        m.trigger("FileSaveItem");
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

    // What counts is the text at the moment of closing, not that a key was pressed: the memo is
    // empty again, as it was at the start, so there is nothing to ask.
    void typingAndDeletingAsksNothing()
    {
        MainFixture m;
        m.show();
        m.trigger("FileNewItem");
        TMDIChild* w = m.active();
        QTest::keyClicks(w->Memo1, "x");
        QTest::keyClick(w->Memo1, Qt::Key_Backspace);
        m.trigger("FileCloseItem");
        QCOMPARE(m.windows(), 0);
        QVERIFY(m.dialogs.shown.isEmpty());
    }

    // The fields take at most 25 typed characters for the date and 250 for the name, but a file
    // may bring a longer date, here 48. Loading must not cut it, or the next save would shorten
    // the user's file.
    void typedLimitsBindTypingOnly()
    {
        MainFixture m;
        m.show();
        const QString path = m.dir.file("long.txt");
        writeBytes(path, QByteArray(48, 'd') + QByteArray("\0\0n\0\0\0\0\0\0\0\0", 11));
        TMDIChild* w = m.open(path);
        QCOMPARE(w->Edit1->text().size(), 48);
        m.trigger("FileNewItem");
        TMDIChild* fresh = m.active();
        QTest::keyClicks(fresh->Edit1, QString(30, 'a'));
        QTest::keyClicks(fresh->Edit2, QString(260, 'b'));
        QCOMPARE(fresh->Edit1->text().size(), 25);
        QCOMPARE(fresh->Edit2->text().size(), 250);
    }

    // A long name or source opens showing its beginning, as it reads, not its last words.
    void openedFieldsShowTheirBeginning()
    {
        MainFixture m;
        m.show();
        const QString path = m.dir.file("long.txt");
        const QByteArray name =
            "Grandma's famous chocolate chip cookies with walnuts and a pinch of "
            "sea salt, baked twice";
        // Built with a count, because a literal of two zero bytes added to a QByteArray would
        // count as an empty string and the fields would run together.
        const QByteArray nul(2, '\0');
        writeBytes(path, "12 December 2026 at noon" + nul + name + nul + "flour" + nul + "mix" +
                             nul + name + nul);
        // QLineEdit puts its cursor at the end when its text is set, which scrolls a long text to
        // its last words. Opening therefore has to move the cursor back to 0 in all three line
        // fields.
        TMDIChild* w = m.open(path);
        QVERIFY(w);
        // The field scrolls to keep its cursor in sight: at 0, the text shows from its start.
        for (QLineEdit* e : {static_cast<QLineEdit*>(w->Edit1), static_cast<QLineEdit*>(w->Edit2),
                             static_cast<QLineEdit*>(w->Edit3)})
            QCOMPARE(e->cursorPosition(), 0);
    }

    void saveIntoAReadOnlyFolderKeepsEverything()
    {
        MainFixture m;
        const QString folder = m.dir.file("locked");
        const QString path = folder + "/tea.txt";
        // The lambda puts the tea file into the folder, which afterwards takes no more writes.
        // Where the folder cannot be locked in this way, the test is skipped.
        ReadOnlyDir locked(folder, [&] { writeBytes(path, kTea); });
        if (!locked.ok())
            QSKIP(qPrintable(locked.why()));
        TMDIChild* w = m.open(path);
        QVERIFY(w);
        w->Memo2->setText("Boil, then steep for five minutes.");
        m.dialogs.answer(platform::Answer::Ok);
        m.trigger("FileSaveItem");
        QCOMPARE(m.dialogs.messages(), QStringList({kCannotSave}));
        QCOMPARE(readBytes(path), kTea);
        QCOMPARE(w->caption(), QStringLiteral("Tea"));
        QCOMPARE(w->Label6, path);
        QCOMPARE(w->Tag, 1);
        // Memo22 is the saved copy of the directions and keeps the old text after a failed save.
        // If it took the new text, closing would find no difference and throw the edit away
        // without asking.
        QCOMPARE(w->Memo22, QStringLiteral("Boil"));
    }

    void saveOntoAFullDeviceKeepsTheOldFile()
    {
        MainFixture m;
        const QString folder = m.dir.file("full");
        const QString path = folder + "/tea.txt";
        // The room is 64 KiB: the 28 bytes of the tea file fit, and the 200 KiB of directions
        // written later cannot.
        FullDir full(folder, 64 * 1024);
        if (!full.ok())
            QSKIP(qPrintable(full.why()));
        writeBytes(path, kTea);
        TMDIChild* w = m.open(path);
        QVERIFY(w);
        const QString big(200 * 1024, 'x');
        w->Memo2->setText(big);
        m.dialogs.answer(platform::Answer::Ok);
        m.trigger("FileSaveItem");
        // The error depends on how the limit could be set up: a mounted device runs out of space,
        // while otherwise the write fails because the file grows too large.
        const QString expected =
            full.mounted() ? platform::systemText(ENOSPC) : platform::systemText(EFBIG);
        QCOMPARE(m.dialogs.messages(), QStringList({"Error: " + expected}));
        QCOMPARE(readBytes(path), kTea);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"tea.txt"})); // no temporary file left behind
        QCOMPARE(w->Memo22, QStringLiteral("Boil"));
        QCOMPARE(w->Tag, 1);

        // The close question's save fails the same way: the window stays open.
        m.dialogs.answer(platform::Answer::Yes);
        m.dialogs.answer(platform::Answer::Ok);
        m.trigger("FileCloseItem");
        QCOMPARE(m.windows(), 1);
        // The whole long text is still in the memo, so the user can free some space or choose
        // another place and save again.
        QCOMPARE(w->Memo2->text(), big);
        QCOMPARE(w->chngd, 1);
    }

    void exitAsksOnceAfterTheUnchangedWindowsClosed()
    {
        MainFixture m;
        m.trigger("FileNewItem");
        m.trigger("FileNewItem");
        m.trigger("FileNewItem");
        m.active()->Edit2->setText("changed");
        // Starts at -1, a count no window list can give, so a question that never came would show
        // up. The callback takes the count while the question is open: 1 means the two unchanged
        // windows had already closed.
        int openWhenAsked = -1;
        m.dialogs.answer(platform::Answer::No, [&] { openWhenAsked = m.windows(); });
        QVERIFY(m.form->close());
        QCOMPARE(m.dialogs.messages(), QStringList({kAskSave}));
        QCOMPARE(openWhenAsked, 1);
        QCOMPARE(m.windows(), 0);
    }

    // Activating Untitled1 again makes it the most recent, so the order from the least recent is
    // Untitled2, Untitled3, Untitled1. Each window's name is set to its caption, which both makes
    // it changed and lets the closed signal tell which one went.
    void exitClosesFromTheLeastRecentlyActive()
    {
        MainFixture m;
        m.show();
        for (int i = 0; i < 3; ++i)
            m.trigger("FileNewItem");
        QList<TMDIChild*> made = m.form->documents().windows();
        m.form->mdiArea()->setActiveSubWindow(made[0]->frame()); // Untitled1 is active now
        QStringList order;
        for (TMDIChild* w : made) {
            w->Edit2->setText(w->caption());
            m.dialogs.answer(platform::Answer::No);
            connect(w, &TMDIChild::closed, this,
                    [&order](TMDIChild* c) { order << c->Edit2->text(); });
        }
        QVERIFY(m.form->close());
        QCOMPARE(order, QStringList({"Untitled2", "Untitled3", "Untitled1"}));
    }

    // Each question is asked with the window it is about in front and active, whichever way the
    // main window is closed: the user answers about the recipe in sight.
    void exitAsksWithThatWindowInFront_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("File > Exit") << "FileExitItem";
        QTest::newRow("the Exit button") << "ExitBtn";
        QTest::newRow("the window manager's close") << "close";
    }

    void exitAsksWithThatWindowInFront()
    {
        QFETCH(QString, how);
        MainFixture m;
        m.form->resize(1000, 800);
        m.show();
        for (int i = 0; i < 4; ++i)
            m.trigger("FileNewItem");
        QList<TMDIChild*> made = m.form->documents().windows();
        for (TMDIChild* w : made)
            w->Edit2->setText(w->caption());
        made[3]->Edit2->setText(QString()); // unchanged: closes without a question
        m.form->mdiArea()->setActiveSubWindow(made[0]->frame());
        // Minimising counts as a use of the window too: it places Untitled3 after Untitled1 in the
        // order. With Untitled2 activated next, the order from the least recent is Untitled4,
        // Untitled1, Untitled3, Untitled2.
        made[2]->frame()->showMinimized();
        m.form->mdiArea()->setActiveSubWindow(made[1]->frame());
        QWidget other;
        other.show();
        other.activateWindow();
        // Another window has to be active first, otherwise the check that the main window comes to
        // the front would pass without anything being done.
        QVERIFY(QTest::qWaitForWindowActive(&other)); // the main window is behind another

        QStringList seen;
        for (int i = 0; i < 3; ++i) {
            // Runs while the question is open and notes which window is active, adding a remark
            // for each thing that is wrong. A correct state gives only "Untitled1 active", so the
            // list compared at the end names the window and the fault together.
            m.dialogs.answer(platform::Answer::No, [&] {
                // The main window comes to the front as the box's event loop runs.
                QTRY_COMPARE(QApplication::activeWindow(), m.form.get());
                QMdiArea* area = m.form->mdiArea();
                // In stacking order the last subwindow is the topmost. It is compared apart from
                // the active one, because a window can be active and still lie behind another.
                QMdiSubWindow* front = area->subWindowList(QMdiArea::StackingOrder).last();
                auto* asked = qobject_cast<TMDIChild*>(area->activeSubWindow()->widget());
                seen << QStringLiteral("%1 active%2%3%4")
                            .arg(asked->caption())
                            .arg(front == asked->frame() ? QString() : QStringLiteral(", behind"))
                            .arg(asked->frame()->isMinimized() ? QStringLiteral(", minimised")
                                                               : QString())
                            .arg(QApplication::activeWindow() == m.form.get()
                                     ? QString()
                                     : QStringLiteral(", main window inactive"));
            });
        }
        // The first way closes the native window's handle, as a window manager does, rather than
        // calling close on the form, so the request comes in by the same route as a click in the
        // title bar.
        if (how == QLatin1String("close"))
            QVERIFY(m.form->windowHandle()->close());
        else if (how == QLatin1String("ExitBtn"))
            m.button("ExitBtn")->click();
        else
            m.trigger("FileExitItem");
        // From the least recently active (Untitled4, unchanged, closes first without a question):
        // Untitled1, then Untitled3, minimised, then Untitled2.
        QCOMPARE(seen, QStringList({"Untitled1 active", "Untitled3 active", "Untitled2 active"}));
        QCOMPARE(m.dialogs.messages(), QStringList(3, kAskSave));
        QCOMPARE(m.windows(), 0);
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
        m.dialogs.clear();
        // Yes to the save question, then Ok to the error box. The failed save has to cancel the
        // whole exit, so close returns false, and the window with the unsaved source stays open
        // and active.
        m.dialogs.answer(platform::Answer::Yes);
        m.dialogs.answer(platform::Answer::Ok);
        QVERIFY(!m.form->close());
        QCOMPARE(m.dialogs.messages(), QStringList({kAskSave, kCannotSave}));
        QCOMPARE(m.windows(), 1); // the untouched one closed, this one stays
        QCOMPARE(m.active(), w);
        QCOMPARE(w->Edit3->text(), QStringLiteral("from a friend"));
    }
};

QTEST_MAIN(TestMainDocuments)
#include "test_documents.moc"
