// A recipe window whose file another program changes: what the window shows, keeps and says,
// and the question before a save writes over that change.

#include "Fixture.h"
#include "Nobody.h"

#include "recipe/RecipeFile.h"
#include "recipe/watch/DiskWatch.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

const recipe::RecipeFields kTea{
    .date = "2001", .name = "Tea", .ingredients = "Water", .directions = "Boil", .from = ""};
const recipe::RecipeFields kGreenTea{.date = "2002",
                                     .name = "Green tea",
                                     .ingredients = "Water\r\nLeaves",
                                     .directions = "Steep",
                                     .from = "Aunt May"};
const QString kReplace = QStringLiteral(
    "Confirm: The file was changed by another program since you opened it. Replace it?");
const QString kAskSave = QStringLiteral("Confirm: Do you wish to save your changes?");

QStringList fieldList(const recipe::RecipeFields& f)
{
    return {f.date, f.name, f.ingredients, f.directions, f.from};
}

// What another program does to the file.
enum class Action {
    Rewrite,
    NoRecipe,
    Replace,
    Remove,
    Chmod,
    Touch,
    Move,
    MoveToCategory,
    RemoveThenWrite,
    AsideThenWrite
};

void act(Action action, const QString& path, const QString& folder)
{
    const QByteArray p = QFile::encodeName(path);
    switch (action) {
    case Action::Rewrite: { // in place, as `printf > file` does
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(recipe::recipeBytes(kGreenTea));
        break;
    }
    case Action::NoRecipe: // in place, with text that is no recipe
        writeBytes(path, "no longer a recipe");
        break;
    case Action::Replace: // a new copy renamed over it, as editors and sync tools do
        writeBytes(folder + "/.tea.new", recipe::recipeBytes(kGreenTea));
        QCOMPARE(::rename(QFile::encodeName(folder + "/.tea.new").constData(), p.constData()), 0);
        break;
    case Action::Remove:
        QVERIFY(QFile::remove(path));
        break;
    case Action::Chmod:
        QCOMPARE(::chmod(p.constData(), 0444), 0);
        break;
    case Action::Touch: { // the same bytes written again, and a new time
        writeBytes(path, readBytes(path));
        const struct timespec later[2] = {{.tv_sec = 2000000000, .tv_nsec = 0},
                                          {.tv_sec = 2000000000, .tv_nsec = 0}};
        QCOMPARE(::utimensat(AT_FDCWD, p.constData(), later, 0), 0);
        break;
    }
    case Action::Move:
        QVERIFY(QFile::rename(path, folder + "/cup of tea.txt"));
        break;
    case Action::MoveToCategory: // as a file manager drags it into a category's folder
        QVERIFY(QDir(folder).mkdir("Drinks"));
        QVERIFY(QFile::rename(path, folder + "/Drinks/tea.txt"));
        break;
    // The first half of what some editors do: the old file deleted, or moved aside as a backup,
    // before the new one is written (see Opened::elsewhere).
    case Action::RemoveThenWrite:
        QVERIFY(QFile::remove(path));
        break;
    case Action::AsideThenWrite:
        QVERIFY(QFile::rename(path, path + "~"));
        break;
    }
}

struct Opened
{
    MainFixture m;
    QString path;
    TMDIChild* window = nullptr;
    recipe::watch::DiskWatch* watch = nullptr;

    Opened()
    {
        m.show();
        path = m.dir.file("tea.txt");
        writeBytes(path, recipe::recipeBytes(kTea));
        window = m.open(path);
        watch = m.form->documents().findChild<recipe::watch::DiskWatch*>();
    }

    // Types at the end of the directions, as the user would.
    void type(const QString& text)
    {
        window->Memo2->setFocus();
        QTest::keyClick(window->Memo2, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(window->Memo2, text);
    }

    // Does what another program does and waits until the window has looked at its file.
    bool elsewhere(Action action)
    {
        QSignalSpy looked(watch, &recipe::watch::DiskWatch::looked);
        QSignalSpy again(watch, &recipe::watch::DiskWatch::lookingAgain);
        act(action, path, m.dir.path());
        if (QTest::currentTestFailed())
            return false;
        if (action == Action::RemoveThenWrite || action == Action::AsideThenWrite) {
            // The new file comes after the window has seen the old one go.
            if (!again.wait(10000))
                return false;
            writeBytes(path, recipe::recipeBytes(kGreenTea));
        }
        return looked.wait(10000);
    }

    QString status() const { return m.form->StatusBar->currentMessage(); }

    QWidget* bar() const { return window->findChild<QWidget*>("DiskChangedBar"); }
    bool barShown() const { return bar() && bar()->isVisible(); }
    QPushButton* button(const char* name) const
    {
        return window->findChild<QPushButton*>(QLatin1String(name));
    }
};

} // namespace

class TestDiskWatch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { platform::help::install(*qApp); }

    void windowFollowsItsFile_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("file"); // the window's file within the folder, "" for none
        QTest::addColumn<int>("changed");  // the changed flag
        QTest::addColumn<bool>("bar");
        QTest::addColumn<QString>("status"); // %1: the folder

        const QStringList tea = fieldList(kTea);
        QStringList typed = tea;
        typed[3] = "Boil gently";
        const QStringList green = fieldList(kGreenTea);
        const QString reloaded = "The file of \"Green tea\" was changed by another program; its "
                                 "window shows it as it is now.";
        const QString kept = "The file of \"Tea\" was changed by another program; its window "
                             "keeps your changes.";
        const QString gone =
            "The file of \"Tea\" is gone; its window keeps the recipe as an unsaved one.";
        const QString notRecipe = "The file of \"Tea\" was changed by another program and is "
                                  "no longer a recipe; its window keeps the recipe.";
        const QString moved = "\"Tea\" is now kept in %1/cup of tea.txt.";
        const QString intoDrinks = "\"Tea\" is now kept in %1/Drinks/tea.txt.";

        QTest::newRow("clean, rewritten in place")
            << false << Action::Rewrite << green << "tea.txt" << 0 << false << reloaded;
        QTest::newRow("clean, rewritten as no recipe")
            << false << Action::NoRecipe << tea << "tea.txt" << 1 << false << notRecipe;
        QTest::newRow("clean, replaced by rename")
            << false << Action::Replace << green << "tea.txt" << 0 << false << reloaded;
        QTest::newRow("clean, removed")
            << false << Action::Remove << tea << "" << 1 << false << gone;
        QTest::newRow("clean, permissions changed")
            << false << Action::Chmod << tea << "tea.txt" << 0 << false << "";
        QTest::newRow("clean, touched with the same bytes")
            << false << Action::Touch << tea << "tea.txt" << 0 << false << "";
        QTest::newRow("clean, moved to another name")
            << false << Action::Move << tea << "cup of tea.txt" << 0 << false << moved;
        QTest::newRow("clean, moved into a category")
            << false << Action::MoveToCategory << tea << "Drinks/tea.txt" << 0 << false
            << intoDrinks;
        QTest::newRow("clean, removed, then written again")
            << false << Action::RemoveThenWrite << green << "tea.txt" << 0 << false << reloaded;
        QTest::newRow("clean, moved aside, then written again")
            << false << Action::AsideThenWrite << green << "tea.txt" << 0 << false << reloaded;

        QTest::newRow("changed, rewritten in place")
            << true << Action::Rewrite << typed << "tea.txt" << 0 << true << kept;
        QTest::newRow("changed, rewritten as no recipe")
            << true << Action::NoRecipe << typed << "tea.txt" << 0 << true << kept;
        QTest::newRow("changed, replaced by rename")
            << true << Action::Replace << typed << "tea.txt" << 0 << true << kept;
        QTest::newRow("changed, removed")
            << true << Action::Remove << typed << "" << 1 << false << gone;
        QTest::newRow("changed, permissions changed")
            << true << Action::Chmod << typed << "tea.txt" << 0 << false << "";
        QTest::newRow("changed, touched with the same bytes")
            << true << Action::Touch << typed << "tea.txt" << 0 << false << "";
        QTest::newRow("changed, moved to another name")
            << true << Action::Move << typed << "cup of tea.txt" << 0 << false << moved;
        QTest::newRow("changed, moved into a category")
            << true << Action::MoveToCategory << typed << "Drinks/tea.txt" << 0 << false
            << intoDrinks;
        QTest::newRow("changed, removed, then written again")
            << true << Action::RemoveThenWrite << typed << "tea.txt" << 0 << true << kept;
        QTest::newRow("changed, moved aside, then written again")
            << true << Action::AsideThenWrite << typed << "tea.txt" << 0 << true << kept;
    }

    void windowFollowsItsFile()
    {
        QFETCH(bool, typed);
        QFETCH(Action, action);
        QFETCH(QStringList, fields);
        QFETCH(QString, file);
        QFETCH(int, changed);
        QFETCH(bool, bar);
        QFETCH(QString, status);

        Opened o;
        QVERIFY(o.window && o.watch);
        const QSize before = o.window->frame()->size();
        if (typed)
            o.type(" gently");
        QVERIFY(o.elsewhere(action));
        QCOMPARE(o.m.fields(o.window), fields);
        QCOMPARE(o.window->Label6, file.isEmpty() ? QString() : o.m.dir.file(file));
        QCOMPARE(o.window->Tag, file.isEmpty() ? 0 : 1);
        QCOMPARE(o.window->chngd, changed);
        QCOMPARE(o.window->caption(), fields[1]);
        QCOMPARE(o.barShown(), bar);
        QCOMPARE(o.status(), status.contains("%1") ? status.arg(o.m.dir.path()) : status);
        // The fields keep their room: the frame grows by the bar while it is shown.
        if (bar)
            QCOMPARE(o.window->frame()->height(), before.height() + o.bar()->height());
        else
            QCOMPARE(o.window->frame()->size(), before);
        QCOMPARE(o.m.dialogs.messages(), QStringList());
        // Closing asks exactly when the window holds what its file does not.
        if (typed || changed) {
            o.m.dialogs.answer(platform::Answer::No);
            o.window->frame()->close();
            QCOMPARE(o.m.dialogs.messages(), QStringList({kAskSave}));
        } else {
            o.window->frame()->close();
            QCOMPARE(o.m.dialogs.messages(), QStringList());
        }
        QCOMPARE(o.m.windows(), 0);
    }

    // Reload shows the file as it is now; Keep mine keeps the window's text, tells no more of
    // later changes, and the next Save asks.
    void reloadOrKeepMine()
    {
        {
            Opened o;
            o.type(" gently");
            QVERIFY(o.elsewhere(Action::Rewrite));
            QVERIFY(o.barShown());
            QTest::mouseClick(o.button("ReloadButton"), Qt::LeftButton);
            QCOMPARE(o.m.fields(o.window), fieldList(kGreenTea));
            QCOMPARE(o.window->caption(), QStringLiteral("Green tea"));
            QVERIFY(!o.barShown());
            QCOMPARE(o.status(), QStringLiteral("The file of \"Green tea\" was changed by another "
                                                "program; its window shows it as it is now."));
            o.window->frame()->close(); // nothing to save: no question
            QCOMPARE(o.m.dialogs.messages(), QStringList());
        }
        Opened o;
        o.type(" gently");
        QVERIFY(o.elsewhere(Action::Rewrite));
        QTest::mouseClick(o.button("KeepMineButton"), Qt::LeftButton);
        QVERIFY(!o.barShown());
        o.m.form->StatusBar->clearMessage();
        QVERIFY(o.elsewhere(Action::Replace));
        QVERIFY(!o.barShown());
        QCOMPARE(o.status(), QString());
        QCOMPARE(o.m.fields(o.window)[3], QStringLiteral("Boil gently"));
        o.m.dialogs.answer(platform::Answer::No);
        o.m.trigger("FileSaveItem");
        QCOMPARE(o.m.dialogs.messages(), QStringList({kReplace}));
        QCOMPARE(readBytes(o.path), recipe::recipeBytes(kGreenTea));
    }

    // The question before a save over another program's change, whether the window has seen the
    // change yet or not: No leaves the file and the window as they are, Yes writes the window.
    void saveOverAChangeAsks_data()
    {
        QTest::addColumn<bool>("seen");
        QTest::addColumn<bool>("yes");
        QTest::newRow("seen, No") << true << false;
        QTest::newRow("seen, Yes") << true << true;
        QTest::newRow("not seen yet, No") << false << false;
        QTest::newRow("not seen yet, Yes") << false << true;
    }

    void saveOverAChangeAsks()
    {
        QFETCH(bool, seen);
        QFETCH(bool, yes);
        Opened o;
        o.type(" gently");
        if (seen)
            QVERIFY(o.elsewhere(Action::Rewrite));
        else
            act(Action::Rewrite, o.path, o.m.dir.path());
        const QStringList typed = o.m.fields(o.window);
        o.m.dialogs.answer(yes ? platform::Answer::Yes : platform::Answer::No);
        o.m.trigger("FileSaveItem");
        QCOMPARE(o.m.dialogs.messages(), QStringList({kReplace}));
        const auto& box = o.m.dialogs.shown.last();
        QCOMPARE(box.buttons, platform::Buttons::YesNo);
        QCOMPARE(o.m.fields(o.window), typed);
        if (yes) {
            QCOMPARE(readBytes(o.path), recipe::recipeBytes(o.window->fields()));
            QCOMPARE(o.m.copies(o.window), typed);
            // Written by this window, the file is what the window knows: the next Save asks
            // nothing.
            o.type(" and long");
            o.m.trigger("FileSaveItem");
            QCOMPARE(o.m.dialogs.messages(), QStringList({kReplace}));
            QCOMPARE(readBytes(o.path), recipe::recipeBytes(o.window->fields()));
        } else {
            QCOMPARE(readBytes(o.path), recipe::recipeBytes(kGreenTea));
            QCOMPARE(o.m.copies(o.window), fieldList(kTea));
            QCOMPARE(o.window->Tag, 1);
            QCOMPARE(o.window->Label6, o.path);
        }
    }

    // Closing with Yes to the save question and No to the replace question keeps the window.
    void closeKeepsTheWindowWhenTheReplaceIsRefused()
    {
        Opened o;
        o.type(" gently");
        act(Action::Rewrite, o.path, o.m.dir.path());
        o.m.dialogs.answer(platform::Answer::Yes);
        o.m.dialogs.answer(platform::Answer::No);
        o.window->frame()->close();
        QCOMPARE(o.m.dialogs.messages(), QStringList({kAskSave, kReplace}));
        QCOMPARE(o.m.windows(), 1);
        QCOMPARE(readBytes(o.path), recipe::recipeBytes(kGreenTea));
    }

    // With nothing changed on disk but its time and rights, Save writes as it always has: no
    // question, the same bytes; a file made read-only fails as a save always has.
    void saveWithNoChangeOnDisk()
    {
        Opened o;
        o.type(" gently");
        QVERIFY(o.elsewhere(Action::Touch));
        o.m.trigger("FileSaveItem");
        QCOMPARE(o.m.dialogs.messages(), QStringList());
        QCOMPARE(readBytes(o.path), QByteArray("2001\0\0Tea\0\0Water\0\0Boil gently\0\0\0\0", 33));
        QVERIFY(o.elsewhere(Action::Chmod));
        o.type("!");
        o.m.dialogs.answer(platform::Answer::Ok);
        o.m.trigger("FileSaveItem");
        QCOMPARE(o.m.dialogs.messages(), QStringList({"Error: An error occurred while saving."}));
        QCOMPARE(readBytes(o.path), QByteArray("2001\0\0Tea\0\0Water\0\0Boil gently\0\0\0\0", 33));
    }

    // Run as an ordinary user: a file made unreadable keeps the window as it is, and bytes that
    // change while it cannot be read count as changed when Save comes.
    void unreadableFileKeepsTheWindow()
    {
        MainFixture m;
        m.show();
        // A folder of that user's in a program directory open to it.
        setMode(m.dir.path(), 0755);
        const QString folder = m.dir.file("mine");
        QVERIFY(QDir().mkdir(folder));
        setOwner(folder, 65534);
        const QString path = folder + "/tea.txt";
        writeBytes(path, recipe::recipeBytes(kTea));
        setOwner(path, 65534);
        auto* watch = m.form->documents().findChild<recipe::watch::DiskWatch*>();
        QSignalSpy looked(watch, &recipe::watch::DiskWatch::looked);
        TMDIChild* w = nullptr;
        {
            AsNobody nobody;
            QVERIFY(nobody.ok());
            w = m.open(path);
            QVERIFY(w);
            QCOMPARE(w->Label6, path);
            setMode(path, 0);
            QVERIFY(looked.wait(10000));
            QCOMPARE(m.fields(w), fieldList(kTea));
            QCOMPARE(w->Tag, 1);
            QCOMPARE(w->chngd, 0);
            QCOMPARE(m.form->StatusBar->currentMessage(), QString());
        }
        // Written by root, who may; a file this user cannot read cannot be watched either, so it
        // is Save that finds the change.
        writeBytes(path, recipe::recipeBytes(kGreenTea));
        {
            AsNobody nobody;
            QCOMPARE(m.fields(w), fieldList(kTea));
            QVERIFY(!w->findChild<QWidget*>("DiskChangedBar"));
            QCOMPARE(m.form->StatusBar->currentMessage(), QString());
            m.dialogs.answer(platform::Answer::No);
            m.trigger("FileSaveItem");
            QCOMPARE(m.dialogs.messages(), QStringList({kReplace}));
        }
        setMode(path, 0600);
        QCOMPARE(readBytes(path), recipe::recipeBytes(kGreenTea));
    }

    // Renamed by another program and then saved, before or after the window noticed: the
    // recipe is written at its new place and nowhere else.
    void movedThenSavedWritesTheNewPlace_data()
    {
        QTest::addColumn<bool>("seen");
        QTest::newRow("seen") << true;
        QTest::newRow("not seen yet") << false;
    }

    void movedThenSavedWritesTheNewPlace()
    {
        QFETCH(bool, seen);
        Opened o;
        o.type(" gently");
        if (seen)
            QVERIFY(o.elsewhere(Action::Move));
        else
            act(Action::Move, o.path, o.m.dir.path());
        o.m.trigger("FileSaveItem");
        QCOMPARE(o.m.dialogs.messages(), QStringList());
        const QString moved = o.m.dir.file("cup of tea.txt");
        QCOMPARE(o.window->Label6, moved);
        QVERIFY(!QFile::exists(o.path));
        QCOMPARE(readBytes(moved), recipe::recipeBytes(o.window->fields()));
    }
};

QTEST_MAIN(TestDiskWatch)
#include "test_diskwatch.moc"
