// Moving, renaming, duplicating and trashing recipe files over a small tree, as an unprivileged
// user: the tree afterwards, the boxes shown and the status line, and Undo bringing the tree back.

#include "CollectionTree.h"
#include "ScriptedDialogs.h"

#include "collection/Collection.h"
#include "collection/FileNames.h"
#include "collection/Places.h"

#include <QRegularExpression>
#include <QtTest>

using platform::Answer;

namespace {

// Bits for the int column `prepare`, tested one by one with & in movesAndRenames(), so a row may
// combine them. They change the fresh tree before the command runs.
enum Prepare { Nothing = 0, ReadOnlyTarget = 1, RemoveSource = 2, TakeFarName = 4 };

// The start tree with `gone` taken out and `added` put in.
QStringList edited(QStringList tree, const QStringList& gone, const QStringList& added)
{
    // Entries are whole lines as CollectionTree::tree() writes them, such as
    // "program/Tea.txt=tea". An entry that is not in the list is skipped without a word.
    for (const QString& g : gone)
        tree.removeOne(g);
    tree << added;
    // tree() returns its lines sorted, so the edited list has to be sorted the same way or an
    // equal tree would compare as different.
    tree.sort();
    return tree;
}

} // namespace

// Drives collection::Collection through the commands a user gives and compares the returned status
// line, the recorded boxes and the files on disk. One CollectionTree serves the whole run, so a
// test that uses it first calls reset() and does not rely on what an earlier one left. Files are
// laid out before an AsNobody object exists and the commands run while one is alive, so ownership
// and folder modes decide what succeeds. placesAreKept() and the file name tests need no tree.
class TestCollection : public QObject
{
    Q_OBJECT

    std::unique_ptr<CollectionTree> tree_;

    QStringList paths(const QStringList& relative) const
    {
        QStringList out;
        for (const QString& r : relative)
            out << tree_->path(r);
        return out;
    }

    // A fresh tree with nobody's ~/Documents/Pea.txt ("peas"), a recipe kept outside the
    // program directory; its path.
    QString peaKeptInDocuments()
    {
        // reset() empties home/ as well, so it has to come before Documents is made.
        tree_->reset();
        QDir().mkpath(tree_->path("home/Documents"));
        // Moving a file out of a folder, back into it or making a copy there needs write
        // permission on the folder itself, so Documents is given to the user too and not just the
        // recipe.
        setOwner(tree_->path("home/Documents"), 65534);
        const QString recipe = tree_->path("home/Documents/Pea.txt");
        writeBytes(recipe, "peas");
        setOwner(recipe, 65534);
        return recipe;
    }

private slots:
    void initTestCase()
    {
        // The tree comes first because HOME is set to a path inside it.
        tree_ = std::make_unique<CollectionTree>();
        // Sends the trash to home/.local/share/Trash inside the tree, where the tests look for it,
        // and away from the home of whoever runs them.
        qputenv("HOME", QFile::encodeName(tree_->path("home")));
        // If set, XDG_DATA_HOME would take the place of HOME's .local/share and the trash would
        // land outside the tree.
        qunsetenv("XDG_DATA_HOME");
    }
    // With a dot this is the unique_ptr's reset: it destroys the tree, which unmounts the tmpfs.
    // `tree_->reset()`, used elsewhere, lays the files out again instead.
    void cleanupTestCase() { tree_.reset(); }

    void movesAndRenames_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QString>("target"); // a folder for a move, a name for a rename
        QTest::addColumn<int>("prepare");
        // `gone` and `added` are lines of tree(), a file with its bytes, so a row checks the
        // contents along with the names. Lines in neither list must stay as they were.
        QTest::addColumn<QStringList>("gone");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("boxes"); // ROOT stands for the tree's folder
        QTest::addColumn<QString>("status");

        const QString rename = QStringLiteral("rename");
        const QString move = QStringLiteral("move");
        const QString duplicate = QStringLiteral("duplicate");
        QTest::newRow("rename in its folder")
            << rename << QStringList{"program/Tea.txt"} << "Green tea.txt" << 0
            << QStringList{"program/Tea.txt=tea"} << QStringList{"program/Green tea.txt=tea"}
            << QStringList{} << "Renamed \"Tea.txt\" to \"Green tea.txt\".";
        // Soup.txt exists, so the new name gets the next number, and the old Soup.txt stays
        // because it is not listed as gone.
        QTest::newRow("rename to a name taken")
            << rename << QStringList{"program/Tea.txt"} << "Soup.txt" << 0
            << QStringList{"program/Tea.txt=tea"} << QStringList{"program/Soup (2).txt=tea"}
            << QStringList{} << "Renamed \"Tea.txt\" to \"Soup (2).txt\".";
        // U+202E turns the text after it right to left, so this .exe would be shown as
        // "Teaexe.txt". The expected box is built with refusedNameText(), so the row does not
        // repeat its wording.
        QTest::newRow("rename to a name that hides its end")
            << rename << QStringList{"program/Tea.txt"} << QString::fromUtf8("Tea\u202Etxt.exe")
            << 0 << QStringList{} << QStringList{}
            << QStringList{"Error: " + collection::Collection::refusedNameText(
                                           QString::fromUtf8("Tea\u202Etxt.exe"))}
            << "Nothing was renamed.";
        // Renaming changes the folder and not the file, so a Desserts without write permission
        // refuses it although the user owns Tea.txt.
        QTest::newRow("rename in a read-only category")
            << rename << QStringList{"program/Desserts/Tea.txt"} << "Iced tea.txt"
            << int(ReadOnlyTarget) << QStringList{} << QStringList{}
            << QStringList{"Error: \"ROOT/program/Desserts/Tea.txt\" could not be renamed: "
                           "Permission denied."}
            << "Nothing was renamed.";
        QTest::newRow("move to another category")
            << move << QStringList{"program/Soup.txt"} << "program/Soups" << 0
            << QStringList{"program/Soup.txt=soup"} << QStringList{"program/Soups/Soup.txt=soup"}
            << QStringList{} << "Moved 1 recipe to Soups.";
        // Only Tea.txt meets a file of its name in Desserts and is numbered; Soup.txt keeps its
        // name. The "sweet tea" already there must survive.
        QTest::newRow("move to a name taken")
            << move << QStringList{"program/Tea.txt", "program/Soup.txt"} << "program/Desserts" << 0
            << QStringList{"program/Tea.txt=tea", "program/Soup.txt=soup"}
            << QStringList{"program/Desserts/Tea (2).txt=tea", "program/Desserts/Soup.txt=soup"}
            << QStringList{} << "Moved 2 recipes to Desserts.";
        // A file already in the target folder is left alone: no "Tea (2).txt" appears, and the
        // status tells so without a box.
        QTest::newRow("move onto itself")
            << move << QStringList{"program/Desserts/Tea.txt"} << "program/Desserts" << 0
            << QStringList{} << QStringList{} << QStringList{} << "Already in Desserts.";
        QTest::newRow("move to a read-only category")
            << move << QStringList{"program/Soup.txt"} << "program/Desserts" << int(ReadOnlyTarget)
            << QStringList{} << QStringList{}
            << QStringList{"Error: \"ROOT/program/Soup.txt\" could not be moved to Desserts: "
                           "Permission denied."}
            << "1 could not be moved.";
        // Soup.txt fails first and Tea.txt must still be moved, so the status counts both
        // outcomes. `gone` has to list the removed source first, because the test drops its first
        // entry.
        QTest::newRow("a file removed meanwhile, the others go on")
            << move << QStringList{"program/Soup.txt", "program/Tea.txt"} << "program/Soups"
            << int(RemoveSource) << QStringList{"program/Soup.txt=soup", "program/Tea.txt=tea"}
            << QStringList{"program/Soups/Tea.txt=tea"}
            << QStringList{"Error: \"ROOT/program/Soup.txt\" could not be moved to Soups: No such "
                           "file or directory."}
            << "Moved 1 recipe to Soups. 1 could not be moved.";
        // A plain rename cannot cross file systems, so the bytes have to reach the other one by
        // copying. Both sources are called Tea.txt: the first takes the name in Far and the second
        // becomes "Tea (2).txt".
        QTest::newRow("move across file systems")
            << move << QStringList{"program/Tea.txt", "program/Desserts/Tea.txt"} << "other/Far"
            << 0 << QStringList{"program/Tea.txt=tea", "program/Desserts/Tea.txt=sweet tea"}
            << QStringList{"other/Far/Tea.txt=tea", "other/Far/Tea (2).txt=sweet tea"}
            << QStringList{} << "Moved 2 recipes to Far.";
        // Far already holds a Tea.txt with the bytes "far tea". It is in neither list, so the
        // arriving file must take a number and leave it as it was.
        QTest::newRow("move across file systems to a name taken")
            << move << QStringList{"program/Tea.txt"} << "other/Far" << int(TakeFarName)
            << QStringList{"program/Tea.txt=tea"} << QStringList{"other/Far/Tea (2).txt=tea"}
            << QStringList{} << "Moved 1 recipe to Far.";
        QTest::newRow("move across file systems to a read-only folder")
            << move << QStringList{"program/Tea.txt"} << "other/Far" << int(ReadOnlyTarget)
            << QStringList{} << QStringList{}
            << QStringList{"Error: \"ROOT/program/Tea.txt\" could not be moved to Far: "
                           "Permission denied."}
            << "1 could not be moved.";
        QTest::newRow("move out of a read-only category across file systems")
            << move << QStringList{"program/Desserts/Tea.txt"} << "other/Far" << int(ReadOnlyTarget)
            << QStringList{} << QStringList{}
            << QStringList{"Error: \"ROOT/program/Desserts/Tea.txt\" could not be moved to Far: "
                           "Permission denied."}
            << "1 could not be moved.";
        // Each copy is made beside its own source, so both folders get a "Tea (2).txt". Nothing is
        // gone, and the target is empty because the command takes none.
        QTest::newRow("duplicate")
            << duplicate << QStringList{"program/Tea.txt", "program/Desserts/Tea.txt"} << "" << 0
            << QStringList{}
            << QStringList{"program/Tea (2).txt=tea", "program/Desserts/Tea (2).txt=sweet tea"}
            << QStringList{} << "Duplicated 2 recipes.";
        QTest::newRow("duplicate in a read-only category")
            << duplicate << QStringList{"program/Desserts/Tea.txt"} << "" << int(ReadOnlyTarget)
            << QStringList{} << QStringList{}
            << QStringList{"Error: \"ROOT/program/Desserts/Tea.txt\" could not be duplicated: "
                           "Permission denied."}
            << "1 could not be duplicated.";
    }

    // Each command as the user nobody; then Undo brings back the tree it started from.
    void movesAndRenames()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, sources);
        QFETCH(QString, target);
        QFETCH(int, prepare);
        QFETCH(QStringList, gone);
        QFETCH(QStringList, added);
        QFETCH(QStringList, boxes);
        QFETCH(QString, status);
        // Without the tmpfs, other/ is a plain folder of the same file system and reset() makes no
        // Far in it, so these rows are skipped with the reason for the failed mount.
        const bool across = target.startsWith(QLatin1String("other"));
        if (across && !tree_->mounted())
            QSKIP(qPrintable(tree_->whyNotMounted()));

        // Also makes the folders program and other/Far writable again after an earlier row, before
        // emptying them.
        tree_->reset();
        if (prepare & TakeFarName) {
            writeBytes(tree_->path("other/Far/Tea.txt"), "far tea");
            setOwner(tree_->path("other/Far/Tea.txt"), 65534);
        }
        // A move to other/ makes the target folder itself read-only. Otherwise it is
        // program/Desserts, which is the target in the move row and the folder of the source in
        // the rename and duplicate rows.
        if (prepare & ReadOnlyTarget)
            setMode(tree_->path(across ? target : "program/Desserts"), 0555);
        if (prepare & RemoveSource)
            QFile::remove(tree_->path(sources.first()));
        // Taken after the preparation, so the expected tree and the one Undo must restore both
        // start from the prepared state, for instance with "far tea" already in Far.
        const QStringList before = tree_->tree();
        // The tree lies in a temporary folder whose path is known only at run time, so the rows
        // write ROOT for it.
        for (QString& b : boxes)
            b.replace(QLatin1String("ROOT"), tree_->root());

        // `dialogs` and `files` outlive the block below, because Undo later needs the same
        // Collection, which remembers the command.
        ScriptedDialogs dialogs;
        collection::Collection files(dialogs);
        QString said;
        {
            // The block ends this object's life before the tree is read and compared.
            AsNobody nobody;
            QVERIFY(nobody.ok());
            if (command == QLatin1String("move"))
                said =
                    files.move(paths(sources), tree_->path(target), QFileInfo(target).fileName());
            else if (command == QLatin1String("rename"))
                said = files.rename(tree_->path(sources.first()), target);
            else
                said = files.duplicate(paths(sources));
        }
        QCOMPARE(said, status);
        QCOMPARE(dialogs.messages(), boxes);
        // The source was deleted before `before` was taken, so its line is not there for the
        // command to take out.
        if (prepare & RemoveSource)
            gone.removeOne(gone.first()); // not there to begin with
        QStringList expected = edited(before, gone, added);
        if (prepare & RemoveSource)
            expected.removeOne(QStringLiteral("program/Soup.txt=soup"));
        QCOMPARE(tree_->tree(), expected);

        // Undo: the tree as it was before the command (a duplicate's copy goes to the trash).
        dialogs.clear();
        {
            AsNobody nobody;
            const QString undone = files.undo();
            // A box here would mean that part of the undo failed; its text becomes the failure
            // message.
            QVERIFY2(dialogs.messages().isEmpty(), qPrintable(dialogs.messages().join('\n')));
            // tree() lists program/ and other/ but not home/, so a copy that Undo put in the trash
            // does not count as a difference.
            QCOMPARE(tree_->tree(), before);
            // The rows that add nothing are those where the command changed nothing, and such a
            // command must leave no step to undo.
            if (added.isEmpty())
                QCOMPARE(undone, QStringLiteral("Nothing to undo."));
        }
    }

    // The file and its .trashinfo in HOME's trash as the trash standard lays them out; Undo
    // takes it out again and leaves no .trashinfo.
    void trashKeepsWhereTheRecipeWas()
    {
        tree_->reset();
        // The accents and the space make the name differ from its percent-encoded form in the
        // .trashinfo, while the file in the trash keeps the plain name.
        const QString recipe = tree_->path(QString::fromUtf8("program/Crème brûlée.txt"));
        writeBytes(recipe, "custard");
        setOwner(recipe, 65534);
        const QStringList before = tree_->tree();
        ScriptedDialogs dialogs;
        collection::Collection files(dialogs);
        AsNobody nobody;
        QVERIFY(nobody.ok());
        // Two files go in one command, so the single undo() below has to bring both back.
        QCOMPARE(files.trash({recipe, tree_->path("program/Soup.txt")}),
                 QStringLiteral("Moved 2 recipes to the trash."));
        QVERIFY2(dialogs.messages().isEmpty(), qPrintable(dialogs.messages().join('\n')));

        const QString trash = tree_->path("home/.local/share/Trash");
        QCOMPARE(readBytes(trash + QString::fromUtf8("/files/Crème brûlée.txt")), "custard");
        QCOMPARE(readBytes(trash + "/files/Soup.txt"), "soup");
        const QString info = QString::fromUtf8(
            readBytes(trash + QString::fromUtf8("/info/Crème brûlée.txt.trashinfo")));
        // The slash is exempt from the encoding, so the path keeps its separators.
        const QString path = QString::fromUtf8(QUrl::toPercentEncoding(recipe, "/"));
        // Checks the test's own expectation first: è is the UTF-8 bytes C3 A8 and becomes %C3%A8,
        // and a space becomes %20.
        QVERIFY2(path.contains(QLatin1String("Cr%C3%A8me%20br%C3%BBl%C3%A9e.txt")),
                 qPrintable(path));
        // The path is escaped because its dots would otherwise match any character. The time of
        // deletion cannot be foreseen, so only its shape is checked.
        const QRegularExpression layout(
            "^\\[Trash Info\\]\nPath=" + QRegularExpression::escape(path) +
            "\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n$");
        QVERIFY2(layout.match(info).hasMatch(), qPrintable(info));
        QVERIFY(!QFile::exists(recipe));

        QCOMPARE(files.undo(), QStringLiteral("Undo: 2 recipes back from the trash."));
        QCOMPARE(tree_->tree(), before);
        // Both folders must be empty again: a file left in files/ or a .trashinfo left in info/
        // would be a remnant of the undone command.
        QCOMPARE(QDir(trash + "/files").entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList());
        QCOMPARE(QDir(trash + "/info").entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList());
    }

    // Keeping a conflict copy that a sync took away meanwhile: the box names it, the recipe's
    // own file comes back out of the trash, and there is nothing to undo.
    void keepingACopyThatWentKeepsTheFile()
    {
        tree_->reset();
        const QStringList before = tree_->tree();
        ScriptedDialogs dialogs;
        collection::Collection files(dialogs);
        AsNobody nobody;
        QVERIFY(nobody.ok());
        // This file is never written, so to keepOne() it looks like a copy that vanished after the
        // user was shown it.
        const QString copy = tree_->path("program/Tea.sync-conflict-20261225-101500-ABCDEF2.txt");
        // The status is the one for keeping both versions; that the copy could not take the place
        // of Tea.txt is told by the box alone.
        QCOMPARE(files.keepOne(tree_->path("program/Tea.txt"), copy, true),
                 QStringLiteral("Kept both versions of \"Tea.txt\"."));
        QCOMPARE(dialogs.messages(),
                 QStringList{"Error: \"" + copy +
                             "\" could not be moved to \"Tea.txt\": No such file or directory."});
        // Equal trees show that Tea.txt is back under its own name with its own bytes, without a
        // number added.
        QCOMPARE(tree_->tree(), before);
        QVERIFY(!files.canUndo());
        const QString trash = tree_->path("home/.local/share/Trash");
        // Nothing may stay behind in the trash once the recipe's file is back. A folder that does
        // not exist gives an empty list too.
        QCOMPARE(QDir(trash + "/files").entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList());
        QCOMPARE(QDir(trash + "/info").entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList());
    }

    // A file system with no trash the user may use: the book asks before deleting for good.
    void noTrashAsksFirst_data()
    {
        QTest::addColumn<bool>("agree");
        QTest::addColumn<QString>("status");
        QTest::newRow("kept") << false << "Kept 1 recipe.";
        QTest::newRow("deleted") << true << "Deleted 1 recipe for good.";
    }
    void noTrashAsksFirst()
    {
        QFETCH(bool, agree);
        QFETCH(QString, status);
        if (!tree_->mounted())
            QSKIP(qPrintable(tree_->whyNotMounted()));
        tree_->reset();
        // The home trash is on another file system, and a trash folder at the top of this one
        // would have to be made in other/, where the user may not write.
        const QString recipe = tree_->path("other/Far/Tea.txt");
        writeBytes(recipe, "far tea");
        setOwner(recipe, 65534);
        ScriptedDialogs dialogs;
        // The answer has to be waiting before trash() runs, because the question comes up in the
        // middle of that call.
        dialogs.answer(agree ? Answer::Yes : Answer::No);
        collection::Collection files(dialogs);
        AsNobody nobody;
        QVERIFY(nobody.ok());
        QCOMPARE(files.trash({recipe}), status);
        QCOMPARE(dialogs.messages(), QStringList{"Confirm: There is no trash for \"" + recipe +
                                                 "\". Delete it for good?"});
        QCOMPARE(dialogs.shown.first().buttons, platform::Buttons::YesNo);
        QCOMPARE(QFile::exists(recipe), !agree);
        // Hidden entries are listed too, so a trash folder made inside Far would fail the test.
        QCOMPARE(QDir(tree_->path("other/Far"))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 agree ? QStringList() : QStringList{"Tea.txt"});
        // Holds for both answers: a kept file was never changed, and one deleted for good cannot
        // come back.
        QCOMPARE(files.undo(), QStringLiteral("Nothing to undo."));
    }

    // A recipe kept outside the program directory, listed under "Elsewhere", moved into a
    // category or sent to the trash and then brought back with Undo: it is listed again (in
    // elsewhere.ini, which the book reads), as before the command.
    void undoListsARecipeKeptElsewhereAgain_data()
    {
        QTest::addColumn<bool>("toTrash");
        QTest::addColumn<QString>("status");
        QTest::newRow("moved into a category") << false << "Undo: 1 recipe moved back.";
        QTest::newRow("to the trash") << true << "Undo: 1 recipe back from the trash.";
    }
    void undoListsARecipeKeptElsewhereAgain()
    {
        QFETCH(bool, toTrash);
        QFETCH(QString, status);
        const QString recipe = peaKeptInDocuments();
        ScriptedDialogs dialogs;
        collection::Collection files(dialogs);
        AsNobody nobody;
        QVERIFY(nobody.ok());
        // Made while AsNobody is alive, so elsewhere.ini is written with that user's rights;
        // program/ belongs to them.
        collection::Places places(tree_->path("program"));
        // Collection has to know the list before the command runs, or it could not take the recipe
        // off it and Undo could not put it back.
        files.setPlaces(&places);
        places.remember(recipe);
        if (toTrash)
            files.trash({recipe});
        else
            files.move({recipe}, tree_->path("program/Soups"), QStringLiteral("Soups"));
        QVERIFY(!QFile::exists(recipe));
        // The list must follow the file: after either command nothing lies at the old path, so no
        // entry may point there.
        QCOMPARE(places.files(), QStringList());

        QCOMPARE(files.undo(), status);
        QVERIFY2(dialogs.messages().isEmpty(), qPrintable(dialogs.messages().join('\n')));
        QCOMPARE(readBytes(recipe), "peas");
        // Undo has to restore the entry as well as the file. The next check reads elsewhere.ini
        // itself, so a change made only in memory would not pass.
        QCOMPARE(places.files(), QStringList{recipe});
        QCOMPARE(readBytes(tree_->path("program/elsewhere.ini")), QFile::encodeName(recipe) + "\n");
    }

    // The copy of a recipe listed under "Elsewhere" is made beside it and listed there too, so
    // the user finds what "Duplicated 1 recipe." says; Undo takes it away from the list again.
    void aDuplicateOfARecipeKeptElsewhereIsListed()
    {
        const QString recipe = peaKeptInDocuments();
        ScriptedDialogs dialogs;
        collection::Collection files(dialogs);
        AsNobody nobody;
        QVERIFY(nobody.ok());
        collection::Places places(tree_->path("program"));
        files.setPlaces(&places);
        places.remember(recipe);
        QCOMPARE(files.duplicate({recipe}), QStringLiteral("Duplicated 1 recipe."));
        const QString copy = tree_->path("home/Documents/Pea (2).txt");
        QCOMPARE(readBytes(copy), "peas");
        // The newest entry comes first, so the copy stands ahead of the recipe that was remembered
        // before it.
        QCOMPARE(places.files(), QStringList({copy, recipe}));
        QCOMPARE(readBytes(tree_->path("program/elsewhere.ini")),
                 QFile::encodeName(copy + "\n" + recipe + "\n"));

        QCOMPARE(files.undo(), QStringLiteral("Undo: 1 copy removed."));
        QVERIFY(!QFile::exists(copy));
        // Only the copy's entry goes; the recipe's own stays, as its file was never touched.
        QCOMPARE(places.files(), QStringList{recipe});
    }

    // Recipe files outside the program directory are remembered, newest first, the last 200,
    // one path a line in elsewhere.ini; added folders in folders.ini; both read back.
    void placesAreKept()
    {
        // Two separate folders, one playing the program directory and the other a place outside
        // it; the shared tree is not used here.
        QTemporaryDir program, outside;
        const QString kept = outside.path() + QString::fromUtf8("/Crème.txt");
        {
            collection::Places places(program.path());
            // None of these three may be listed: two lie in the program directory, one of them in
            // a subfolder, and the third has a line break, which would split it in two in a file
            // with one path a line.
            places.remember(program.path() + "/tea.txt");
            places.remember(program.path() + "/Soups/leek.txt");
            places.remember(outside.path() + "/one\ntwo.txt");
            QCOMPARE(places.files(), QStringList());
            QVERIFY(!QFile::exists(program.path() + "/elsewhere.ini"));
            // With 201 paths r1 drops out, and `kept` then pushes out r2. Remembering r5 again
            // moves it to the front without adding an entry, so 200 remain: r5, kept, r201 and so
            // on down to r3.
            for (int i = 1; i <= 201; ++i)
                places.remember(outside.path() + QStringLiteral("/r%1.txt").arg(i));
            places.remember(kept);
            places.remember(outside.path() + "/r5.txt"); // again: to the front
            QCOMPARE(places.files().size(), 200);
            QCOMPARE(places.files().mid(0, 3),
                     QStringList({outside.path() + "/r5.txt", kept, outside.path() + "/r201.txt"}));
            QVERIFY(!places.files().contains(outside.path() + "/r2.txt"));
            // The program directory, a folder inside it and a folder already added are refused
            // with false; only the first call for the outside folder adds something.
            QVERIFY(!places.addFolder(program.path()));
            QVERIFY(!places.addFolder(program.path() + "/Soups"));
            QVERIFY(places.addFolder(outside.path()));
            QVERIFY(!places.addFolder(outside.path()));
        }
        const QByteArray bytes = readBytes(program.path() + "/elsewhere.ini");
        QVERIFY(bytes.startsWith(QFile::encodeName(outside.path() + "/r5.txt\n" + kept + "\n")));
        // Each path ends with a line break, the last one too, so 200 breaks mean 200 entries and
        // the limit holds in the file as well as in memory.
        QCOMPARE(bytes.count('\n'), 200);
        QCOMPARE(readBytes(program.path() + "/folders.ini"),
                 QFile::encodeName(outside.path()) + "\n");
        // A second object on the same folder has only the two files to go by, so it shows that
        // order, limit and the accented name survive being written and read.
        collection::Places again(program.path());
        QCOMPARE(again.files().size(), 200);
        QCOMPARE(again.files().at(1), kept);
        QCOMPARE(again.folders(), QStringList({outside.path()}));
        again.removeFolder(outside.path());
        QCOMPARE(readBytes(program.path() + "/folders.ini"), QByteArray());
        // Removing a folder takes it off the list only; the folder on disk must remain.
        QVERIFY(QFile::exists(outside.path()));
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("acceptable");
        // Letters outside ASCII and spaces are fine; the rows below are refused for their
        // characters, for being empty or "..", or for their length.
        QTest::newRow("plain") << "Crème brûlée.txt" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("a slash") << "a/b.txt" << false;
        QTest::newRow("a line break") << "Tea\n.txt" << false;
        // U+0085 is a control character above the ASCII range, so a check for codes below 32 alone
        // would let it through.
        QTest::newRow("a C1 control") << QString::fromUtf8("Tea\u0085.txt") << false;
        QTest::newRow("a line separator") << QString::fromUtf8("Tea\u2028.txt") << false;
        QTest::newRow("an override") << QString::fromUtf8("Tea\u202E.txt") << false;
        QTest::newRow("an isolate") << QString::fromUtf8("Tea\u2066.txt") << false;
        // 251 letters and the 4 bytes of ".txt" make 255, the longest file name common Linux file
        // systems take; the next row is one byte over.
        QTest::newRow("255 bytes") << QString(251, QLatin1Char('a')) + ".txt" << true;
        QTest::newRow("256 bytes") << QString(252, QLatin1Char('a')) + ".txt" << false;
    }
    void fileNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, acceptable);
        QCOMPARE(collection::acceptableFileName(name), acceptable);
    }

    // A numbered name keeps its number and extension and fits: the stem loses whole characters.
    void numberedNamesFit()
    {
        // Number 1 stands for the name itself, so no "(1)" is added.
        QCOMPARE(collection::numberedName("Tea.txt", 1), QStringLiteral("Tea.txt"));
        QCOMPARE(collection::numberedName("Tea.txt", 12), QStringLiteral("Tea (12).txt"));
        // A leading dot does not start an extension here, so the number goes at the end and not
        // before ".hidden".
        QCOMPARE(collection::numberedName(".hidden", 2), QStringLiteral(".hidden (2)"));
        const QString long_ = QString(125, QChar(0xE9)) + ".txt"; // 254 bytes in UTF-8
        const QString numbered = collection::numberedName(long_, 2);
        // Adding " (2)" to the 254 bytes gives 258, 3 too many. Each é takes 2 bytes, so dropping
        // one still leaves 256 and two must go: 123 * 2 + 8 = 254.
        QCOMPARE(numbered, QString(123, QChar(0xE9)) + " (2).txt");
        QVERIFY(QFile::encodeName(numbered).size() <= 255);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file has to be included
// after it or before it in this source, because a class with Q_OBJECT is defined here and not in a
// header.
QTEST_GUILESS_MAIN(TestCollection)
#include "test_collection.moc"
