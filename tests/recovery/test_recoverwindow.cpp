// The window "Recover Unsaved Recipes" at the start after a program that is gone left recipes
// unsaved: what it lists, Recover (windows marked changed, bound to their files, written there
// only by Save), Discard and Later, the limit of ten windows, and the files of a program still
// running never offered.

#include "Fixture.h"
#include "RecoveryTests.h"

#include "platform/QtDialogs.h"
#include "platform/RegularFile.h"
#include "recipe/RecipeFile.h"
#include "recipe/watch/DiskStamp.h"
#include "recovery/Folder.h"
#include "recovery/Keeper.h"
#include "recovery/RecoverWindow.h"

#include <QDateTime>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>

namespace {

const QByteArray kOldMint("\0\0Mint tea\0\0Mint\0\0Boil\0\0\0\0", 27);
const QString kTooMany = QStringLiteral(
    "Error: Too many windows open, please close one before trying this operation again.");
const QString kDiscardQuestion =
    QStringLiteral("Confirm: The unsaved changes of the chosen recipes "
                   "will be lost for good. Discard them?");

qint64 at(int day, int hour, int minute)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute)).toMSecsSinceEpoch();
}

// A program that is gone left two recipes unsaved: mint tea, bound to its file in the program
// directory (which holds an older version of it), and a soup never saved.
void leaveTwo(TestProgramDir& dir)
{
    writeBytes(dir.file("mint.txt"), kOldMint);
    recovery::Folder gone(recoveryFolder(dir));
    // The window had read the file: what it knew of it is kept too.
    gone.write(
        1, {.fields = mintTea(),
            .path = dir.file("mint.txt"),
            .bound = true,
            .typedAt = at(14, 9, 26),
            .known = recipe::watch::stampOf(*platform::RegularFile::open(dir.file("mint.txt")))});
    gone.write(2,
               {.fields = {.name = QStringLiteral("Soup"), .ingredients = QStringLiteral("Leeks")},
                .typedAt = at(15, 18, 5)});
}

// Each row of the list as "name | file | last typed".
QStringList rowsOf(recovery::RecoverWindow* w)
{
    QStringList out;
    auto* list = w->findChild<QTreeWidget*>(QStringLiteral("LeftOvers"));
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        out << item->text(0) + " | " + item->text(1) + " | " + item->text(2);
    }
    return out;
}

void click(recovery::RecoverWindow* w, const char* button)
{
    auto* b = w->findChild<QPushButton*>(QLatin1String(button));
    QVERIFY2(b && b->isEnabled(), button);
    b->click();
}

void choose(recovery::RecoverWindow* w, int row)
{
    auto* list = w->findChild<QTreeWidget*>(QStringLiteral("LeftOvers"));
    list->clearSelection();
    list->topLevelItem(row)->setSelected(true);
}

} // namespace

class TestRecoverWindow : public QObject
{
    Q_OBJECT

private slots:
    void recoverOpensThemMarkedChanged()
    {
        MainFixture fx(leaveTwo);
        fx.show();
        const QString mint = fx.dir.file("mint.txt");
        fx.form->offerRecovery();
        recovery::RecoverWindow* w = fx.form->recoverWindow();
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("Recover Unsaved Recipes"));
        QCOMPARE(rowsOf(w), QStringList({"Mint tea | " + mint + " | 2026-03-14 09:26",
                                         "Soup | (no file) | 2026-03-15 18:05"}));
        // What a screen reader says of the list.
        auto* list = w->findChild<QTreeWidget*>(QStringLiteral("LeftOvers"));
        QCOMPARE(list->accessibleName(), QStringLiteral("Unsaved recipes"));
        QCOMPARE(w->findChild<QLabel*>()->buddy(), list);

        click(w, "RecoverButton");
        QTRY_VERIFY(!fx.form->recoverWindow());
        QCOMPARE(fx.windows(), 2);
        QList<TMDIChild*> windows = fx.form->documents().windows();
        TMDIChild* tea = windows[0];
        TMDIChild* soup = windows[1];
        QCOMPARE(fx.fields(tea),
                 QStringList({"1 Jan", "Mint tea", "Mint\r\nWater", "Steep.", "Anne"}));
        QCOMPARE(tea->caption(), QStringLiteral("Mint tea"));
        QCOMPARE(tea->Label6, mint);
        QCOMPARE(tea->Tag, 1);
        QCOMPARE(fx.fields(soup), QStringList({"", "Soup", "Leeks", "", ""}));
        QCOMPARE(soup->Tag, 0);
        QCOMPARE(soup->Label6, QString());
        // Nothing was written to the recipe file; the two are kept by this program now.
        QCOMPARE(readBytes(mint), kOldMint);
        fx.form->recovery().waitForWrites();
        const QString folder = recoveryFolder(fx.dir);
        QStringList kept;
        for (const QString& f : recoveryFiles(folder))
            kept << recordIn(folder + "/" + f)->fields.name;
        kept.sort();
        QCOMPARE(kept, QStringList({"Mint tea", "Soup"}));

        // Save writes the recovered recipe where it belongs, without asking for a name, nor
        // whether to replace the file: it is as the window that typed the recipe knew it.
        fx.form->documents().bringToFront(tea);
        fx.trigger("FileSaveItem");
        QCOMPARE(readBytes(mint), recipe::recipeBytes(mintTea()));
        // Saved, it closes without a question.
        fx.trigger("FileCloseItem");
        QCOMPARE(fx.windows(), 1);
        // Closing the never-saved one asks; No throws it away.
        fx.form->documents().bringToFront(soup);
        fx.dialogs.answer(platform::Answer::No);
        fx.trigger("FileCloseItem");
        QCOMPARE(fx.dialogs.messages(),
                 QStringList({"Confirm: Do you wish to save your changes?"}));
        fx.form->recovery().waitForWrites();
        QCOMPARE(recoveryFiles(folder), QStringList());
    }

    // A recipe file that changed after the recipe was typed (another program, another machine)
    // is replaced by the recovered recipe only once the user says so; so is one that the
    // window never read, whose state the recovery cannot know.
    void saveAsksOverAFileChangedSince_data()
    {
        QTest::addColumn<bool>("known");
        QTest::addColumn<platform::Answer>("answer");
        QTest::newRow("changed since, No") << true << platform::Answer::No;
        QTest::newRow("changed since, Yes") << true << platform::Answer::Yes;
        QTest::newRow("never read, Yes") << false << platform::Answer::Yes;
    }

    void saveAsksOverAFileChangedSince()
    {
        QFETCH(bool, known);
        QFETCH(platform::Answer, answer);
        const QByteArray elsewhere("\0\0Mint tea\0\0Mint\0\0Boil, from the laptop\0\0\0\0", 44);
        MainFixture fx([&](TestProgramDir& dir) {
            const QString mint = dir.file("mint.txt");
            writeBytes(mint, kOldMint);
            recovery::Record r{.fields = mintTea(), .path = mint, .bound = true, .typedAt = 1};
            if (known)
                r.known = recipe::watch::stampOf(*platform::RegularFile::open(mint));
            recovery::Folder(recoveryFolder(dir)).write(1, r);
            if (known)
                writeBytes(mint, elsewhere);
        });
        const QString mint = fx.dir.file("mint.txt");
        const QByteArray before = readBytes(mint);
        fx.form->offerRecovery();
        click(fx.form->recoverWindow(), "RecoverButton");
        QCOMPARE(fx.windows(), 1);
        QCOMPARE(readBytes(mint), before);
        fx.dialogs.answer(answer);
        fx.trigger("FileSaveItem");
        QCOMPARE(fx.dialogs.messages(),
                 QStringList({"Confirm: The file was changed by another program since you opened "
                              "it. Replace it?"}));
        QCOMPARE(readBytes(mint),
                 answer == platform::Answer::Yes ? recipe::recipeBytes(mintTea()) : before);
    }

    void discardAsksAndLaterKeeps()
    {
        MainFixture fx(leaveTwo);
        const QString mint = fx.dir.file("mint.txt");
        fx.form->offerRecovery();
        recovery::RecoverWindow* w = fx.form->recoverWindow();
        QVERIFY(w);
        choose(w, 1);
        fx.dialogs.answer(platform::Answer::No);
        click(w, "DiscardButton");
        QCOMPARE(rowsOf(w).size(), 2);
        fx.dialogs.answer(platform::Answer::Yes);
        click(w, "DiscardButton");
        QCOMPARE(fx.dialogs.messages(), QStringList({kDiscardQuestion, kDiscardQuestion}));
        QCOMPARE(rowsOf(w), QStringList({"Mint tea | " + mint + " | 2026-03-14 09:26"}));
        QCOMPARE(recoveryFiles(recoveryFolder(fx.dir)).size(), 1);
        click(w, "LaterButton");
        QTRY_VERIFY(!fx.form->recoverWindow());
        QCOMPARE(fx.windows(), 0);
        QCOMPARE(readBytes(mint), kOldMint);

        // The next start offers what was left for later.
        fx.form->offerRecovery();
        QVERIFY(fx.form->recoverWindow());
        QCOMPARE(rowsOf(fx.form->recoverWindow()).size(), 1);
        QCOMPARE(readBytes(mint), kOldMint);
        fx.form->recoverWindow()->close();
    }

    // The real question: Enter at it answers No, so a stray Enter throws nothing away; only Yes
    // discards.
    void enterAtTheDiscardQuestionKeepsThem()
    {
        TestProgramDir dir;
        leaveTwo(dir);
        platform::QtDialogs dialogs;
        TMainForm form(dialogs);
        form.show();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.offerRecovery();
        recovery::RecoverWindow* w = form.recoverWindow();
        QVERIFY(w);
        QString text, defaultButton;
        auto enter = [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            text = box->text();
            defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box,
                            Qt::Key_Return);
        };
        whenModal(enter);
        click(w, "DiscardButton");
        QCOMPARE(text, kDiscardQuestion.mid(QStringLiteral("Confirm: ").size()));
        QCOMPARE(defaultButton, QStringLiteral("&No"));
        QCOMPARE(rowsOf(w).size(), 2);
        QCOMPARE(recoveryFiles(recoveryFolder(dir)).size(), 2);

        whenModal([](QWidget* modal) {
            qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Yes)->click();
        });
        click(w, "DiscardButton");
        QTRY_VERIFY(!form.recoverWindow());
        QCOMPARE(recoveryFiles(recoveryFolder(dir)).size(), 0);
        form.close();
    }

    // Ten windows at most: the recipes beyond stay in the list, for a later Recover.
    void recoverKeepsToTenWindows()
    {
        MainFixture fx(leaveTwo);
        for (int i = 0; i < 9; ++i)
            fx.trigger("FileNewItem");
        fx.form->offerRecovery();
        recovery::RecoverWindow* w = fx.form->recoverWindow();
        fx.dialogs.answer(platform::Answer::Ok);
        click(w, "RecoverButton");
        QCOMPARE(fx.dialogs.messages(), QStringList({kTooMany}));
        QCOMPARE(fx.windows(), 10);
        QCOMPARE(fx.active()->Edit2->text(), QStringLiteral("Mint tea"));
        QCOMPARE(rowsOf(w), QStringList({"Soup | (no file) | 2026-03-15 18:05"}));
        QVERIFY(w->isVisible());
        w->close();
    }

    // While a program runs, another one never offers its files; with nothing left over, no
    // window shows.
    void aRunningProgramsRecipesAreNotOffered()
    {
        MainFixture fx;
        fx.show();
        fx.trigger("FileNewItem");
        QTest::keyClicks(fx.active()->Edit2, QStringLiteral("Sage tea"));
        const QString folder = recoveryFolder(fx.dir);
        QTRY_COMPARE_WITH_TIMEOUT(recoveryFiles(folder).size(), 1, 10000);
        ScriptedDialogs otherDialogs;
        TMainForm other(otherDialogs);
        other.offerRecovery();
        QVERIFY(!other.recoverWindow());
        QCOMPARE(otherDialogs.messages(), QStringList());
        QCOMPARE(recoveryFiles(folder).size(), 1);
    }
};

QTEST_MAIN(TestRecoverWindow)
#include "test_recoverwindow.moc"
