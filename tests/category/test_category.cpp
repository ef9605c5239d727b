/*
 * Qt Test suite that drives a Tcategory form through its widgets, keys and menus, then checks both
 * the rows it shows and the folders on disk. Each test prepares directories inside a fresh
 * TestProgramDir, opens the form on them, acts, and compares. Message boxes go through the shared
 * ScriptedDialogs object: a test queues an answer before the step that raises a box, then reads
 * the recorded messages. The list is filled when the form is shown, so folders must exist before
 * open(), and a folder made afterwards reveals whether the list was read again.
 */
#include "ScriptedDialogs.h"
#include "TestEnv.h"

#include "category/newcate.h"
#include "platform/Help.h"
#include "platform/ProgramDir.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>
#include <QtTest>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using platform::Answer;

namespace {

// These texts are compared whole with what dialogs.messages() returns. The part before the colon
// is the kind of box, so turning an error into an information box fails a test just as a changed
// wording does. Keep the double space after the exclamation mark.
const QString kCreateError = QStringLiteral(
    "Error: An error occurred while trying to create the directory for the new category!  There "
    "may already be a directory named New Category.");
const QString kRenameError =
    QStringLiteral("Error: An error occurred and the category can not be renamed.");
const QString kRemoveError = QStringLiteral(
    "Error: An error occurred and the category can not be removed, it may not be empty.");
const QString kNothingSelected = QStringLiteral(
    "Information: There is no category selected, please select a category before trying again.");

// While it lives, the process acts as an unprivileged user, so permission bits bind even when
// the tests run as root.
class Unprivileged
{
public:
    Unprivileged()
    {
        // seteuid() changes only the effective user and leaves the saved user ID alone, which is
        // what lets the destructor go back to 0. Without root there is nothing to give up, so
        // switched_ stays false.
        if (runningAsRoot())
            switched_ = ::seteuid(65534) == 0;
    }
    // Goes back to root only if the constructor left it, so that an ordinary user's run never asks
    // for a change of user.
    ~Unprivileged()
    {
        if (switched_)
            (void)::seteuid(0);
    }
    // False only when the process is root and the switch was refused. In that case permission bits
    // would not bind, and a test relying on them has to skip.
    bool ok() const { return !runningAsRoot() || switched_; }

private:
    bool switched_ = false;
};

} // namespace

class TestCategory : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestProgramDir> dir;
    ScriptedDialogs dialogs;
    // Declared last, so it is destroyed first, before the dialogs object it was built with and
    // before the directory. cleanup() keeps the same order for the directory.
    std::unique_ptr<Tcategory> form;

    QString path(const QString& name) const { return dir->file(name); }
    // mkpath() creates missing parents too, so "Soups/Cold" makes both folders in one call. A
    // failing QVERIFY returns from this helper, not from the test that called it: the test is
    // marked failed but runs on.
    void mkdir(const QString& name) const { QVERIFY(QDir().mkpath(path(name))); }
    // The single default byte is enough where only the number of entries matters. Tests that check
    // that a file survived pass their own contents.
    void put(const QString& name, const QByteArray& bytes = "x") const
    {
        writeBytes(path(name), bytes);
    }

    // Creates the form and shows it, as exec() would, without a nested loop.
    void open()
    {
        form = std::make_unique<Tcategory>(dialogs);
        form->show();
        // Waits until the window is really on screen before a test sends keys or mouse events to
        // it.
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    QTreeWidget* list() const { return form->findChild<QTreeWidget*>(QStringLiteral("ListView1")); }
    QAction* action(const char* name) const
    {
        return form->findChild<QAction*>(QLatin1String(name));
    }

    // The rows as the user sees them: "name|count", in list order.
    QStringList rows() const
    {
        // Joining both columns lets one comparison cover names, counts and order. A count that is
        // not shown leaves nothing after the bar, as in "Locked|", which differs from "Open|0".
        QStringList out;
        for (int i = 0; i < list()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = list()->topLevelItem(i);
            out << row->text(0) + QLatin1Char('|') + row->text(1);
        }
        return out;
    }

    QTreeWidgetItem* row(const QString& name) const
    {
        // findItems() looks in column 0 unless told otherwise, so this matches whole names, case
        // included. The result is null when no row bears the name, and callers look a row up again
        // after a rename instead of keeping the pointer.
        const auto found = list()->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
        return found.isEmpty() ? nullptr : found.first();
    }

    // An item view makes its editor a child of the viewport, so this is null while no name has
    // been edited. A closed editor is deleted later, through the event loop, and can still be
    // found for a moment, but hidden; hence the callers that wait for "gone or not visible".
    QLineEdit* editor() const { return list()->viewport()->findChild<QLineEdit*>(); }

    // Types `text` into the open name editor and presses Enter.
    void typeName(const QString& text)
    {
        // An editor must already be open. If the name is going to be refused, the answer for the
        // box has to be queued before this call, because the rename is attempted while it runs.
        QLineEdit* edit = editor();
        QVERIFY(edit);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        typeText(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        // Qt's item delegate commits on Enter through a queued call, so the event loop must turn
        // before the rename happens. Checking rows or disk without this wait could see the state
        // from before it.
        QTRY_VERIFY(!editor() || !editor()->isVisible());
    }

    void startEditing(const QString& name)
    {
        QTreeWidgetItem* item = row(name);
        QVERIFY(item);
        // Column 0 is made the current one so that F2 opens the name and not the count.
        list()->setCurrentItem(item, 0);
        QTest::keyClick(list(), Qt::Key_F2);
        QVERIFY(editor());
        QCOMPARE(editor()->text(), name);
    }

private slots:
    // Qt Test calls this before each test function, and again for each row of a data-driven one,
    // so no folder or recorded message carries over.
    void init()
    {
        dir = std::make_unique<TestProgramDir>();
        dialogs.clear();
    }

    void cleanup()
    {
        // The form goes before the dialogs are checked, so a box raised while it is being
        // destroyed is caught as well. Resetting is harmless when a test has already destroyed the
        // form itself.
        form.reset();
        QVERIFY2(dialogs.unexpected.isEmpty(),
                 qPrintable(dialogs.unexpected.join(QLatin1Char('\n'))));
        // An answer left over means that an expected box never came up, so a test fails even if it
        // forgot to compare the messages.
        QCOMPARE(dialogs.pending(), 0);
        dir.reset();
    }

    void formAsTheUserSeesIt()
    {
        mkdir(QStringLiteral("Soups"));
        open();
        QCOMPARE(form->windowTitle(), QStringLiteral("Create New Category"));
        QCOMPARE(platform::help::contextOf(form.get()), 1004);
        QCOMPARE(platform::help::fileOf(form.get()), dir->path() + QStringLiteral("/mjl.hlp"));

        QTreeWidget* view = list();
        QCOMPARE(view->headerItem()->text(0), QStringLiteral("Name"));
        QCOMPARE(view->headerItem()->text(1), QStringLiteral("Amount of Recipes"));
        QCOMPARE(view->columnWidth(0), 125);
        QCOMPARE(view->columnWidth(1), 125);
        QCOMPARE(view->selectionMode(), QAbstractItemView::SingleSelection);
        // The form puts the rows in order itself. With sorting off and the header not clickable,
        // the user cannot bring them into another order.
        QVERIFY(!view->isSortingEnabled());
        QVERIFY(!view->header()->sectionsClickable());
        QVERIFY(!row(QStringLiteral("Soups"))->icon(0).isNull());
        const QPalette palette = view->palette();
        // The selected row must look the same when the window is not the active one.
        QCOMPARE(palette.color(QPalette::Inactive, QPalette::Highlight),
                 palette.color(QPalette::Active, QPalette::Highlight));

        auto* bar = form->findChild<QMenuBar*>(QStringLiteral("MainMenu1"));
        QVERIFY(bar && bar->isVisible());
        auto* file = form->findChild<QMenu*>(QStringLiteral("File1"));
        QCOMPARE(file->title(), QStringLiteral("&File"));
        auto* popup = form->findChild<QMenu*>(QStringLiteral("PopupMenu1"));
        // Both menus must offer the same entries in the same order. Each action becomes its text,
        // a tab and its shortcut, so "&Delete Category\t" with nothing after the tab means that no
        // shortcut is set on it, although the Delete key works in the list. A separator becomes
        // "-".
        for (QMenu* menu : {file, popup}) {
            QStringList items;
            for (QAction* a : menu->actions())
                items << (a->isSeparator()
                              ? QStringLiteral("-")
                              : a->text() + QLatin1Char('\t') + a->shortcut().toString());
            QCOMPARE(items, QStringList({QStringLiteral("&New Category\tCtrl+N"),
                                         QStringLiteral("&Delete Category\t"), QStringLiteral("-"),
                                         QStringLiteral("&Close\t")}));
        }
        QCOMPARE(file->actions().at(0)->statusTip(), QString());
        QCOMPARE(popup->actions().at(0)->statusTip(),
                 QStringLiteral("Create a new category to store your recipes in"));
        // The separator counts as an action, so Close is at index 3 and not 2.
        QCOMPARE(popup->actions().at(3)->statusTip(),
                 QStringLiteral("Close the category edit box"));
        QCOMPARE(form->size().width(), 265);
        // The client area below the menu bar, as laid out.
        QCOMPARE(form->height() - bar->height(), 157);
    }

    void rightClickInTheListOpensThePopupMenu()
    {
        mkdir(QStringLiteral("Soups"));
        open();
        auto* popup = form->findChild<QMenu*>(QStringLiteral("PopupMenu1"));
        QVERIFY(!popup->isVisible());
        const QPoint at(10, 10);
        // Sent to the viewport, where a scroll area receives its mouse and context menu events.
        // The event needs the position twice: relative to the viewport and on the screen.
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, list()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list()->viewport(), &click);
        // The handler has to return with the menu still open. A menu run with exec() would hold
        // sendEvent() above until somebody closed it.
        QTRY_VERIFY(popup->isVisible());
        popup->hide();
    }

    void programDirWithoutSubdirectoriesGivesAnEmptyList()
    {
        put(QStringLiteral("mjl.ini"));
        put(QStringLiteral("Pancakes.txt"));
        // A link to a plain file is no directory either, so it must not become a row, just like
        // the two files.
        QVERIFY(QFile::link(path(QStringLiteral("mjl.ini")), path(QStringLiteral("link"))));
        open();
        QCOMPARE(rows(), QStringList());
        QVERIFY(dialogs.shown.isEmpty());
    }

    void countsEveryEntryDirectlyInside()
    {
        mkdir(QStringLiteral("Soups/Cold"));
        put(QStringLiteral("Soups/Cold/Gazpacho.txt"));
        put(QStringLiteral("Soups/Leek.txt"));
        put(QStringLiteral("Soups/Onion.txt"));
        put(QStringLiteral("Soups/Tomato.txt"));
        mkdir(QStringLiteral("Empty"));
        mkdir(QStringLiteral("Secrets"));
        put(QStringLiteral("Secrets/.hidden"));
        mkdir(QStringLiteral(".cellar"));
        put(QStringLiteral("Pancakes.txt"));
        open();
        // Soups has 4 entries: the folder Cold and three files. Gazpacho.txt is one level further
        // down and is not counted. Hidden names count on both levels: .cellar is a row, and
        // .hidden makes Secrets 1.
        QCOMPARE(rows(), QStringList({QStringLiteral(".cellar|0"), QStringLiteral("Empty|0"),
                                      QStringLiteral("Secrets|1"), QStringLiteral("Soups|4")}));
    }

    void rowsFollowTheLocalesCaseSensitiveOrder()
    {
        // The default locale is shared by the whole process and has to be set before open(), since
        // the rows are ordered when the form is shown.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The accented name is written as two adjacent literals because a hex escape takes every
        // hex digit that follows: in one literal, the "c" of "clair" would become part of \xa9.
        for (const char* name : {"banana", "Cherry", "apple", "Apple",
                                 "\xc3\xa9"
                                 "clair",
                                 "date"})
            mkdir(QString::fromUtf8(name));
        open();
        // Put back before the comparison, because a failing QCOMPARE returns at once and would
        // leave the other locale set for the tests that follow.
        QLocale::setDefault(QLocale::system());
        // Not code point order ("Apple", "Cherry", "apple", ...): letters first, case second.
        QCOMPARE(rows(), QStringList({QStringLiteral("apple|0"), QStringLiteral("Apple|0"),
                                      QStringLiteral("banana|0"), QStringLiteral("Cherry|0"),
                                      QStringLiteral("date|0"),
                                      QString::fromUtf8("\xc3\xa9"
                                                        "clair|0")}));
    }

    void categoryThatCannotBeListedShowsNoCount()
    {
        // The listing runs as an unprivileged user (seteuid as root), so mode 000 binds.
        mkdir(QStringLiteral("Locked"));
        put(QStringLiteral("Locked/Secret.txt"));
        mkdir(QStringLiteral("Open"));
        // The program directory itself must stay open to other users. Otherwise the unprivileged
        // listing would fail as a whole, not just for Locked.
        QVERIFY(::chmod(QFile::encodeName(dir->path()).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(path(QStringLiteral("Locked"))).constData(), 0) == 0);
        form = std::make_unique<Tcategory>(dialogs);
        {
            // Covers only the showing of the form, which is when the folders are read. The scope
            // ends before the mode is put back, so that chmod() runs as the original user again.
            Unprivileged user;
            if (!user.ok())
                QSKIP("cannot act as an unprivileged user here");
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        }
        ::chmod(QFile::encodeName(path(QStringLiteral("Locked"))).constData(), 0755);
        QCOMPARE(rows(), QStringList({QStringLiteral("Locked|"), QStringLiteral("Open|0")}));
    }

    void programDirThatCannotBeEnteredShowsTheSystemError()
    {
        mkdir(QStringLiteral("Soups"));
        open();
        QCOMPARE(rows(), QStringList({QStringLiteral("Soups|0")}));
        // Points to a directory that was never created, so entering it fails with the system's
        // text for a missing file. Hiding and showing the form makes it read the directory again.
        platform::setProgramDirForTesting(path(QStringLiteral("gone")));
        dialogs.answer(Answer::Ok);
        form->hide();
        form->show();
        QCOMPARE(dialogs.messages(),
                 QStringList({QStringLiteral("Error: No such file or directory")}));
        // The row from the first showing must go too; a failed reading leaves an empty list and
        // not the old one.
        QCOMPARE(rows(), QStringList());
    }

    void secondNewCategoryFailsAndChangesNothing()
    {
        mkdir(QStringLiteral("New Category"));
        put(QStringLiteral("New Category/Stew.txt"), "stew");
        open();
        mkdir(QStringLiteral("Made Meanwhile")); // would show if the list were rebuilt
        dialogs.answer(Answer::Ok);
        // Creating fails because the folder exists already. The form must then leave its contents
        // alone, add no row and open no editor.
        QTest::keyClick(list(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(dialogs.messages(), QStringList({kCreateError}));
        QCOMPARE(rows(), QStringList({QStringLiteral("New Category|1")}));
        QCOMPARE(readBytes(path(QStringLiteral("New Category/Stew.txt"))), QByteArray("stew"));
        QVERIFY(!editor());
    }

    void escapeInTheEditorKeepsNewCategory()
    {
        mkdir(QStringLiteral("Soups"));
        open();
        QTest::keyClick(list(), Qt::Key_N, Qt::ControlModifier);
        QLineEdit* edit = editor();
        QVERIFY(edit);
        QCOMPARE(edit->text(), QStringLiteral("New Category"));
        // The whole proposed name is selected, so the first key typed below replaces it instead of
        // adding to it.
        QCOMPARE(edit->selectedText(), QStringLiteral("New Category"));
        QTest::keyClicks(edit, QStringLiteral("Desserts"));
        QTest::keyClick(edit, Qt::Key_Escape);
        QTRY_VERIFY(!editor() || !editor()->isVisible());
        // Escape has to stop at the editor. It gives up only the typed name: the window stays
        // open, and the folder, which was created before the editor opened, stays as well.
        QVERIFY(form->isVisible());
        QVERIFY(QFileInfo(path(QStringLiteral("New Category"))).isDir());
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("Desserts"))));
        QCOMPARE(rows(),
                 QStringList({QStringLiteral("New Category|0"), QStringLiteral("Soups|0")}));
        QVERIFY(dialogs.shown.isEmpty());
    }

    // The main window destroys the dialog at exit; a name still being typed then renames
    // nothing and shows no box.
    void destroyingTheWindowWithAnEditOpenRenamesNothing()
    {
        mkdir(QStringLiteral("Soups"));
        open();
        startEditing(QStringLiteral("Soups"));
        typeText(editor(), QStringLiteral("Stews"));
        form.reset();
        QVERIFY(QFileInfo(path(QStringLiteral("Soups"))).isDir());
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("Stews"))));
        QVERIFY(dialogs.shown.isEmpty());
    }

    // Accepting the proposed name as it stands must end quietly, without the error that a rename
    // onto an existing category gives.
    void enterWithoutChangesRenamesNothing()
    {
        open();
        QTest::keyClick(list(), Qt::Key_Insert);
        QVERIFY(editor());
        QTest::keyClick(editor(), Qt::Key_Return);
        QVERIFY(QFileInfo(path(QStringLiteral("New Category"))).isDir());
        QCOMPARE(rows(), QStringList({QStringLiteral("New Category|0")}));
        QVERIFY(dialogs.shown.isEmpty());
    }

    void enterRenamesTheFolderAndMovesTheRowIntoOrder()
    {
        mkdir(QStringLiteral("Apple"));
        mkdir(QStringLiteral("Zucchini"));
        put(QStringLiteral("Zucchini/Bread.txt"));
        open();
        QTest::keyClick(list(), Qt::Key_Insert); // released in the list: New Category
        // The new row is put in its place in the order, between Apple and Zucchini, and not at the
        // end.
        QCOMPARE(rows(), QStringList({QStringLiteral("Apple|0"), QStringLiteral("New Category|0"),
                                      QStringLiteral("Zucchini|1")}));
        typeName(QStringLiteral("Mango"));
        QVERIFY(QFileInfo(path(QStringLiteral("Mango"))).isDir());
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("New Category"))));
        QCOMPARE(rows(), QStringList({QStringLiteral("Apple|0"), QStringLiteral("Mango|0"),
                                      QStringLiteral("Zucchini|1")}));
        // The selection follows the renamed category. The row is looked up by its new name for the
        // comparison.
        QCOMPARE(list()->selectedItems(), QList<QTreeWidgetItem*>({row(QStringLiteral("Mango"))}));

        // The new name is the folder's name from now on.
        startEditing(QStringLiteral("Mango"));
        typeName(QStringLiteral("Zz Last"));
        QVERIFY(QFileInfo(path(QStringLiteral("Zz Last"))).isDir());
        // This time the row really moves: "Zz Last" sorts after "Zucchini", so it passes from the
        // middle to the end and Zucchini keeps its count of 1.
        QCOMPARE(rows(), QStringList({QStringLiteral("Apple|0"), QStringLiteral("Zucchini|1"),
                                      QStringLiteral("Zz Last|0")}));
        QVERIFY(dialogs.shown.isEmpty());
    }

    void rowsKeepTheirCountsAfterARename()
    {
        mkdir(QStringLiteral("Stews"));
        put(QStringLiteral("Stews/Beef.txt"));
        put(QStringLiteral("Stews/Lamb.txt"));
        mkdir(QStringLiteral("Pies"));
        put(QStringLiteral("Pies/Apple.txt"));
        open();
        // Added after the list was read. The folder now holds three files, but the row below still
        // says 2, which shows that a rename carries the count over and does not read the folder
        // again.
        put(QStringLiteral("Stews/Saved Meanwhile.txt"));
        startEditing(QStringLiteral("Stews"));
        typeName(QStringLiteral("Braises"));
        QCOMPARE(rows(), QStringList({QStringLiteral("Braises|2"), QStringLiteral("Pies|1")}));
        QCOMPARE(readBytes(path(QStringLiteral("Braises/Beef.txt"))), QByteArray("x"));
    }

    // Names in any language: the folder on disk bears the name typed, in UTF-8.
    void namesInEveryLanguage()
    {
        mkdir(QString::fromUtf8("Łódź"));
        put(QString::fromUtf8("Łódź/Żurek.txt"));
        open();
        QCOMPARE(rows(), QStringList{QString::fromUtf8("Łódź|1")});
        startEditing(QString::fromUtf8("Łódź"));
        typeName(QString::fromUtf8("Пельмени \U0001F95F"));
        // The folder's name is spelled out byte by byte and handed to access(), so a wrong
        // encoding cannot hide behind Qt converting the name back the same way. The last character
        // lies outside the 16-bit range: it takes two units in a QString and the four bytes f0 9f
        // a5 9f on disk. Finding the recipe at this path also shows that the contents moved along.
        const QByteArray onDisk =
            QFile::encodeName(dir->path()) +
            "/\xd0\x9f\xd0\xb5\xd0\xbb\xd1\x8c\xd0\xbc\xd0\xb5\xd0\xbd\xd0\xb8 "
            "\xf0\x9f\xa5\x9f/\xc5\xbb\x75rek.txt";
        QCOMPARE(::access(onDisk.constData(), F_OK), 0);
        QCOMPARE(rows(), QStringList{QString::fromUtf8("Пельмени \U0001F95F|1")});
        QVERIFY(dialogs.shown.isEmpty());
    }

    void renameOntoAnExistingCategoryFails_data()
    {
        QTest::addColumn<bool>("targetEmpty");
        // The empty target is the telling case: POSIX rename() replaces an empty directory without
        // any error, so a form relying on the system call alone would swallow Soups. A target with
        // something in it makes that call fail.
        QTest::newRow("empty") << true;
        QTest::newRow("holding a recipe") << false;
    }

    void renameOntoAnExistingCategoryFails()
    {
        QFETCH(bool, targetEmpty);
        mkdir(QStringLiteral("Soups"));
        if (!targetEmpty)
            put(QStringLiteral("Soups/Leek.txt"), "leek");
        mkdir(QStringLiteral("Stews"));
        put(QStringLiteral("Stews/Beef.txt"), "beef");
        open();
        const QStringList before = rows();
        startEditing(QStringLiteral("Stews"));
        dialogs.answer(Answer::Ok);
        typeName(QStringLiteral("Soups"));
        QCOMPARE(dialogs.messages(), QStringList({kRenameError}));
        QCOMPARE(rows(), before);
        QCOMPARE(readBytes(path(QStringLiteral("Stews/Beef.txt"))), QByteArray("beef"));
        QVERIFY(QFileInfo(path(QStringLiteral("Soups"))).isDir());
        // Hidden entries are included, so nothing from Stews can have slipped into Soups
        // unnoticed, and a recipe that was there must still be.
        QCOMPARE(QDir(path(QStringLiteral("Soups")))
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 targetEmpty ? QStringList() : QStringList({QStringLiteral("Leek.txt")}));
    }

    void namesThatAreNotFolderNamesAreRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << QString();
        QTest::newRow("dot") << QStringLiteral(".");
        QTest::newRow("dot dot") << QStringLiteral("..");
        // This name, the absolute one and the one with a slash inside would each put the folder
        // somewhere other than directly in the program directory.
        QTest::newRow("out of the program directory") << QStringLiteral("../Outside");
        QTest::newRow("absolute") << QDir::tempPath() + QStringLiteral("/marjolet-elsewhere");
        QTest::newRow("slash inside") << QStringLiteral("Soups/Cold");
        // System calls take a path as a C string, which ends at the first NUL, so this name would
        // arrive there as "Sou".
        QTest::newRow("NUL") << QStringLiteral("Sou") + QChar(0) + QStringLiteral("ps");
        QTest::newRow("line feed") << QStringLiteral("two\nlines");
        QTest::newRow("carriage return") << QStringLiteral("two\rlines");
        QTest::newRow("tab") << QStringLiteral("Soups\tCold");
        QTest::newRow("escape") << QStringLiteral("\x1b[31mSoups");
        QTest::newRow("unit separator") << QStringLiteral("Soups\x1f");
        QTest::newRow("delete") << QStringLiteral("Soups\x7f");
        // Invisible characters that make a name show as another.
        QTest::newRow("next line U+0085") << QStringLiteral("Soups\u0085Cold");
        // This row and the next are the two ends of the C1 control range, so a check that is off
        // by one at either end fails here.
        QTest::newRow("first C1 control U+0080") << QStringLiteral("\u0080Soups");
        QTest::newRow("last C1 control U+009F") << QStringLiteral("Soups\u009f");
        QTest::newRow("line separator") << QStringLiteral("Soups\u2028Cold");
        QTest::newRow("paragraph separator") << QStringLiteral("Soups\u2029Cold");
        QTest::newRow("left-to-right embedding") << QStringLiteral("\u202aSoups");
        // Text after this character is displayed from right to left, so the name would be shown as
        // "Soupsexe.txt" although it ends in ".exe".
        QTest::newRow("right-to-left override") << QStringLiteral("Soups\u202etxt.exe");
        QTest::newRow("left-to-right isolate") << QStringLiteral("\u2066Soups");
        QTest::newRow("pop directional isolate") << QStringLiteral("Soups\u2069");
    }

    void namesThatAreNotFolderNamesAreRefused()
    {
        QFETCH(QString, typed);
        mkdir(QStringLiteral("Stews"));
        put(QStringLiteral("Stews/Beef.txt"), "beef");
        open();
        dialogs.answer(Answer::Ok);
        QString text = typed;
        // Called directly, without the editor, so that each string arrives exactly as listed. The
        // text is changed in place: a refusal puts the old name back into it, and the row
        // therefore still reads Stews.
        form->ListView1Edited(row(QStringLiteral("Stews")), text);
        QCOMPARE(text, QStringLiteral("Stews"));
        QCOMPARE(dialogs.messages(), QStringList({kRenameError}));
        QCOMPARE(rows(), QStringList({QStringLiteral("Stews|1")}));
        QCOMPARE(readBytes(path(QStringLiteral("Stews/Beef.txt"))), QByteArray("beef"));
        // Stews must be the only entry listed, so a refused name has not left a new folder here.
        // The two checks after this look at the places outside that the relative and absolute
        // names point to.
        QCOMPARE(QDir(dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList({QStringLiteral("Stews")}));
        QVERIFY(!QFileInfo::exists(dir->path() + QStringLiteral("/../Outside")));
        QVERIFY(!QFileInfo::exists(QDir::tempPath() + QStringLiteral("/marjolet-elsewhere")));
    }

    void aNameLeavingTheProgramDirectoryIsRefusedInTheEditor()
    {
        mkdir(QStringLiteral("Stews"));
        open();
        startEditing(QStringLiteral("Stews"));
        // Queued before the name is typed, because Enter raises the box inside typeName().
        dialogs.answer(Answer::Ok);
        typeName(QStringLiteral("../Outside"));
        QCOMPARE(dialogs.messages(), QStringList({kRenameError}));
        QVERIFY(QFileInfo(path(QStringLiteral("Stews"))).isDir());
        QVERIFY(!QFileInfo::exists(dir->path() + QStringLiteral("/../Outside")));
        QCOMPARE(rows(), QStringList({QStringLiteral("Stews|0")}));
    }

    void aPastedLineBreakIsRefusedInTheEditor()
    {
        mkdir(QStringLiteral("Stews"));
        open();
        startEditing(QStringLiteral("Stews"));
        QApplication::clipboard()->setText(QStringLiteral("two\nlines"));
        editor()->selectAll();
        // Pastes over the selected old name. The refusal depends on the line break still being in
        // the text when Enter is pressed; "two lines" with a space would be an ordinary name.
        QTest::keyClick(editor(), Qt::Key_V, Qt::ControlModifier);
        dialogs.answer(Answer::Ok);
        QTest::keyClick(editor(), Qt::Key_Return);
        QTRY_VERIFY(!editor() || !editor()->isVisible());
        QCOMPARE(dialogs.messages(), QStringList({kRenameError}));
        QCOMPARE(QDir(dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList({QStringLiteral("Stews")}));
        QCOMPARE(rows(), QStringList({QStringLiteral("Stews|0")}));
    }

    void deletingACategoryHoldingARecipeFails()
    {
        mkdir(QStringLiteral("Soups"));
        put(QStringLiteral("Soups/Leek.txt"), "leek");
        mkdir(QStringLiteral("Spare"));
        open();
        list()->setCurrentItem(row(QStringLiteral("Soups")));
        dialogs.answer(Answer::Ok);
        action("DeleteCategory1")->trigger();
        QCOMPARE(dialogs.messages(), QStringList({kRemoveError}));
        QCOMPARE(readBytes(path(QStringLiteral("Soups/Leek.txt"))), QByteArray("leek"));
        QCOMPARE(rows(), QStringList({QStringLiteral("Soups|1"), QStringLiteral("Spare|0")}));

        // An empty one goes, from the pop-up menu, and its row with it; no question asked.
        list()->setCurrentItem(row(QStringLiteral("Spare")));
        // The same command from the other menu. Spare is empty, so no answer is queued for it.
        action("DeleteCategory2")->trigger();
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("Spare"))));
        QCOMPARE(rows(), QStringList({QStringLiteral("Soups|1")}));

        // And with the Delete key.
        dialogs.clear();
        // The path resolves to Extra, a folder next to Soups. It exists on disk from here on, yet
        // it must not turn up in the rows after the failed deletion.
        mkdir(QStringLiteral("Soups/../Extra")); // not shown: the list is not rebuilt
        list()->setCurrentItem(row(QStringLiteral("Soups")));
        dialogs.answer(Answer::Ok);
        QTest::keyClick(list(), Qt::Key_Delete);
        QCOMPARE(dialogs.messages(), QStringList({kRemoveError}));
        QCOMPARE(rows(), QStringList({QStringLiteral("Soups|1")}));
    }

    void deleteWithNothingSelected()
    {
        mkdir(QStringLiteral("Soups"));
        open();
        QVERIFY(list()->selectedItems().isEmpty());
        // With nothing selected, the menu action and the Delete key differ: the action shows no
        // box, while the key brings up the information box and needs an answer queued first.
        action("DeleteCategory1")->trigger();
        QVERIFY(dialogs.shown.isEmpty());
        dialogs.answer(Answer::Ok);
        QTest::keyClick(list(), Qt::Key_Delete);
        QCOMPARE(dialogs.messages(), QStringList({kNothingSelected}));
        QCOMPARE(rows(), QStringList({QStringLiteral("Soups|0")}));
        QVERIFY(QFileInfo(path(QStringLiteral("Soups"))).isDir());
    }

    void keysInTheEditorAreNotCommands()
    {
        mkdir(QStringLiteral("Soups"));
        open();
        startEditing(QStringLiteral("Soups"));
        // At the end of the text, Delete has nothing to erase, so the name stays whole. Taken as a
        // command, it would remove Soups, which is empty, and Insert would create New Category;
        // the checks below would notice either.
        QTest::keyClick(editor(), Qt::Key_End);
        QTest::keyClick(editor(), Qt::Key_Delete);
        QTest::keyClick(editor(), Qt::Key_Insert);
        QTest::keyClick(editor(), Qt::Key_Escape);
        QVERIFY(dialogs.shown.isEmpty());
        QCOMPARE(rows(), QStringList({QStringLiteral("Soups|0")}));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("New Category"))));
    }

    void showsModallyEachTimeWithAFreshListAndClosesFromItsMenu()
    {
        // Built before Soups exists, so the row found later proves that the list is read when the
        // form is shown and not when it is constructed.
        form = std::make_unique<Tcategory>(dialogs);
        mkdir(QStringLiteral("Soups"));
        // Has to be arranged before exec(), which does not return until the form is closed.
        whenModal([this](QWidget* modal) {
            QCOMPARE(modal, form.get());
            form->findChild<QAction*>(QStringLiteral("Close1"))->trigger();
        });
        form->exec();
        QVERIFY(!form->isVisible());
        QCOMPARE(rows(), QStringList({QStringLiteral("Soups|0")}));

        mkdir(QStringLiteral("Pies"));
        whenModal(
            [this](QWidget*) { form->findChild<QAction*>(QStringLiteral("Close2"))->trigger(); });
        // The closed form is not rebuilt but shown again, and it picks up Pies, made in between.
        // This round closes through the other menu's action.
        form->exec();
        QCOMPARE(rows(), QStringList({QStringLiteral("Pies|0"), QStringLiteral("Soups|0")}));
    }
};

// Supplies main() with a QApplication and runs the private slots above as tests; the helpers
// before that section are not slots and are not run. The moc output is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestCategory)
#include "test_category.moc"
