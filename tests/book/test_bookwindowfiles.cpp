// Recipe windows open on files that the book's commands put in place: Resolve Conflict keeping
// the copy over a window open on the recipe's file, and its Undo; Undo of Move to Trash. The
// window stays on (or comes back to) its file and shows what the file holds, or keeps what was
// typed and offers Reload; once the window's watch has looked at the file, it still does.

#include "BookTests.h"

#include "conflicts/ConflictDialog.h"
#include "recipe/watch/DiskWatch.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>

namespace {

const QString kCopyName = QStringLiteral("apple (conflicted copy 2026-12-25 101010).txt");
const QString kReplace = QStringLiteral(
    "Confirm: The file was changed by another program since you opened it. Replace it?");
const QString kAskSave = QStringLiteral("Confirm: Do you wish to save your changes?");

void applePie(TestProgramDir& d)
{
    saveRecipe(d.file("apple.txt"), "Apple pie", "Bake.");
    saveRecipe(d.file(kCopyName), "Apple pie", "Bake hot.");
    saveRecipe(d.file("tea.txt"), "Tea", "Boil.");
}

// The program's main window, a recipe window open on a file and the book open beside it.
struct Scene
{
    MainFixture m{applePie};
    TMDIChild* window = nullptr;
    BookView book{nullptr};
    recipe::watch::DiskWatch* watch = nullptr;

    explicit Scene(const QString& file)
    {
        m.show();
        window = m.open(m.dir.file(file));
        watch = m.form->documents().findChild<recipe::watch::DiskWatch*>();
        book = openBook(m);
    }

    // Types at the end of the directions, as the user would.
    void type(const QString& text)
    {
        m.form->documents().bringToFront(window);
        window->Memo2->setFocus();
        QTest::keyClick(window->Memo2, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(window->Memo2, text);
    }

    QAction* command(const char* name) const
    {
        return book.recipes()->findChild<QAction*>(QLatin1String(name));
    }
    // Makes the row of that name the only one chosen in the book.
    void choose(const QString& name)
    {
        const QAbstractItemModel* model = book.recipes()->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            if (model->index(r, 0).data().toString() == name) {
                book.recipes()->clearSelection();
                book.recipes()->setCurrentIndex(model->index(r, 0));
                return;
            }
        }
        QFAIL(qPrintable("no row " + name));
    }
    // A key pressed in the book's list, the book in front.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        book.window->showInFront();
        QTRY_COMPARE(QApplication::activeWindow(), book.window);
        book.recipes()->setFocus();
        QTest::keyClick(book.recipes(), key, modifiers);
    }
    void undo() { press(Qt::Key_Z, Qt::ControlModifier); }
    QString bookSays() const
    {
        return book.window->findChild<QStatusBar*>("StatusLine")->currentMessage();
    }
    QString mainSays() const { return m.form->StatusBar->currentMessage(); }
    bool barShown() const
    {
        auto* bar = window->findChild<QWidget*>("DiskChangedBar");
        return bar && bar->isVisible();
    }
    // What the window is: its file, its directions, whether it holds what its file does not,
    // whether it shows the bar with Reload.
    QString state() const
    {
        return QStringLiteral("%1 | %2 | %3%4")
            .arg(window->Tag ? window->Label6 : QStringLiteral("(no file)"), window->Memo2->text(),
                 window->unsaved() ? QStringLiteral("unsaved") : QStringLiteral("clean"),
                 barShown() ? QStringLiteral(" | Reload") : QString());
    }
};

} // namespace

class TestBookWindowFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir home_;

private slots:
    void initTestCase()
    {
        // Move to Trash uses the desktop's trash in HOME.
        QVERIFY(home_.isValid());
        qputenv("HOME", QFile::encodeName(home_.path()));
    }

    void keepingTheCopyWithTheFileOpen_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::newRow("nothing typed") << false;
        QTest::newRow("typed in") << true;
    }

    // The copy is kept under the file's name: the window open on the file stays on it and shows
    // the version kept, or keeps what was typed and offers Reload; Save then asks before it
    // writes over the version kept. Undo puts the file's own version back, and the window with
    // it.
    void keepingTheCopyWithTheFileOpen()
    {
        QFETCH(bool, typed);
        Scene s(QStringLiteral("apple.txt"));
        QVERIFY(s.window && s.book.window && s.watch);
        const QString apple = s.m.dir.file("apple.txt");
        const QByteArray own = readBytes(apple);
        const QByteArray copied = readBytes(s.m.dir.file(kCopyName));
        if (typed)
            s.type(" Cool.");

        s.choose("Apple pie (conflict)");
        s.command("ResolveConflict")->trigger();
        auto* dialog = s.book.window->findChild<conflicts::ConflictDialog*>("ResolveConflict");
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QSignalSpy looked(s.watch, &recipe::watch::DiskWatch::looked);
        QPointer<conflicts::ConflictDialog> closing(dialog);
        QTest::mouseClick(dialog->findChild<QPushButton*>("KeepCopy"), Qt::LeftButton);
        QTRY_VERIFY(!closing);
        QCOMPARE(readBytes(apple), copied);
        const QString kept =
            typed ? apple + " | Bake. Cool. | unsaved | Reload" : apple + " | Bake hot. | clean";
        QCOMPARE(s.state(), kept);
        QCOMPARE(s.mainSays(),
                 typed ? QStringLiteral("The file of \"Apple pie\" was changed by another "
                                        "program; its window keeps your changes.")
                       : QStringLiteral("The file of \"Apple pie\" was changed by another "
                                        "program; its window shows it as it is now."));
        QVERIFY(looked.wait(10000));
        QCOMPARE(s.state(), kept);
        if (typed) {
            s.m.dialogs.answer(platform::Answer::No);
            s.m.form->documents().bringToFront(s.window);
            s.m.trigger("FileSaveItem");
            QCOMPARE(s.m.dialogs.messages(), QStringList({kReplace}));
            QCOMPARE(readBytes(apple), copied);
            s.m.dialogs.shown.clear();
        }

        looked.clear();
        s.undo();
        QCOMPARE(s.bookSays(), QStringLiteral("Undo: both versions are back."));
        QCOMPARE(readBytes(apple), own);
        QCOMPARE(readBytes(s.m.dir.file(kCopyName)), copied);
        const QString back =
            typed ? apple + " | Bake. Cool. | unsaved" : apple + " | Bake. | clean";
        QCOMPARE(s.state(), back);
        QVERIFY(looked.wait(10000));
        QCOMPARE(s.state(), back);
        if (typed) {
            // What it knew of its file is right again: Save asks nothing and writes there.
            s.m.form->documents().bringToFront(s.window);
            s.m.trigger("FileSaveItem");
            QCOMPARE(s.m.dialogs.messages(), QStringList());
            QCOMPARE(readBytes(apple), recipe::recipeBytes(s.window->fields()));
        }
    }

    // The file's own version kept, a window open on the copy: the copy goes to the trash and
    // the window keeps its text with no file; Undo brings the copy back and binds it again.
    void keepingTheFilesOwnWithTheCopyOpen()
    {
        Scene s(kCopyName);
        QVERIFY(s.window && s.book.window);
        const QString copy = s.m.dir.file(kCopyName);
        s.choose("Apple pie (conflict)");
        s.command("ResolveConflict")->trigger();
        auto* dialog = s.book.window->findChild<conflicts::ConflictDialog*>("ResolveConflict");
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QPointer<conflicts::ConflictDialog> closing(dialog);
        QTest::mouseClick(dialog->findChild<QPushButton*>("KeepOriginal"), Qt::LeftButton);
        QTRY_VERIFY(!closing);
        QCOMPARE(s.state(), QStringLiteral("(no file) | Bake hot. | unsaved"));

        s.undo();
        QCOMPARE(s.bookSays(), QStringLiteral("Undo: both versions are back."));
        QCOMPARE(s.state(), copy + " | Bake hot. | clean");
        QCOMPARE(s.mainSays(), "\"Apple pie\" is kept in " + copy + " again.");
    }

    void undoOfMoveToTrash_data()
    {
        QTest::addColumn<bool>("typedBefore");
        QTest::addColumn<bool>("typedAfter");
        QTest::newRow("nothing typed") << false << false;
        QTest::newRow("typed in before") << true << false;
        QTest::newRow("typed in while the file was in the trash") << false << true;
    }

    // A recipe moved to the trash from the book, its window open, and brought back with Ctrl+Z:
    // the window edits the file again, what was typed still unsaved on top of it.
    void undoOfMoveToTrash()
    {
        QFETCH(bool, typedBefore);
        QFETCH(bool, typedAfter);
        Scene s(QStringLiteral("tea.txt"));
        QVERIFY(s.window && s.book.window);
        const QString tea = s.m.dir.file("tea.txt");
        const QByteArray own = readBytes(tea);
        if (typedBefore)
            s.type(" Steep.");
        s.choose("Tea");
        s.press(Qt::Key_Delete);
        QCOMPARE(s.bookSays(), QStringLiteral("Moved 1 recipe to the trash."));
        QCOMPARE(s.state().section(" | ", 0, 0), QStringLiteral("(no file)"));
        if (typedAfter)
            s.type(" Steep.");

        s.undo();
        QCOMPARE(s.bookSays(), QStringLiteral("Undo: 1 recipe back from the trash."));
        QCOMPARE(readBytes(tea), own);
        const bool typed = typedBefore || typedAfter;
        QCOMPARE(s.state(), typed ? tea + " | Boil. Steep. | unsaved" : tea + " | Boil. | clean");
        QCOMPARE(s.mainSays(), "\"Tea\" is kept in " + tea + " again.");
        // Save writes the file without asking for a name; closing asks only while typed.
        s.m.form->documents().bringToFront(s.window);
        s.m.trigger("FileSaveItem");
        QCOMPARE(s.m.dialogs.messages(), QStringList());
        QCOMPARE(readBytes(tea), recipe::recipeBytes(s.window->fields()));
        QCOMPARE(s.state(), tea + " | " + s.window->Memo2->text() + " | clean");
    }

    // The file that comes back is not what the window knew of it (another program changed it in
    // the trash): the window is not bound to it, and keeps its text as an unsaved recipe.
    void aFileChangedInTheTrashIsNotTaken()
    {
        Scene s(QStringLiteral("tea.txt"));
        QVERIFY(s.window && s.book.window);
        s.choose("Tea");
        s.press(Qt::Key_Delete);
        saveRecipe(home_.path() + "/.local/share/Trash/files/tea.txt", "Tea", "Microwave.");
        const QString gone = s.mainSays();
        s.undo();
        QCOMPARE(readBytes(s.m.dir.file("tea.txt")),
                 recipe::recipeBytes({.name = "Tea", .directions = "Microwave."}));
        QCOMPARE(s.state(), QStringLiteral("(no file) | Boil. | unsaved"));
        QCOMPARE(s.mainSays(), gone);
        s.m.dialogs.answer(platform::Answer::No);
        s.window->frame()->close();
        QCOMPARE(s.m.dialogs.messages(), QStringList({kAskSave}));
    }
};

QTEST_MAIN(TestBookWindowFiles)
#include "test_bookwindowfiles.moc"
