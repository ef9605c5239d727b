// The main window keeps each recipe window with unsaved changes in a recovery file of its own:
// written a moment after the typing pauses, at once when a dialog comes up, and gone once nothing
// is unsaved. Driven as a user would: keys typed into the fields, the commands triggered, the
// boxes answered.

#include "Fixture.h"
#include "RecoveryTests.h"

#include "platform/QtDialogs.h"
#include "platform/RegularFile.h"
#include "recipe/watch/DiskStamp.h"
#include "recovery/Keeper.h"

#include <QDateTime>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

const QByteArray kTea("\0\0Tea\0\0Water\0\0Boil\0\0\0\0", 22);
const QString kCannotSave = QStringLiteral("Error: An error occurred while saving.");

// The one recovery file of the folder and what it holds, once there is one.
std::optional<recovery::Record> theRecord(const QString& folder)
{
    const QStringList files = recoveryFiles(folder);
    if (files.size() != 1)
        return std::nullopt;
    return recordIn(folder + QLatin1Char('/') + files.first());
}

} // namespace

class TestKeeping : public QObject
{
    Q_OBJECT

private slots:
    void typingIsKeptUntilSaved()
    {
        MainFixture fx;
        fx.show();
        const QString folder = recoveryFolder(fx.dir);
        fx.trigger("FileNewItem");
        TMDIChild* w = fx.active();
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        QTest::keyClicks(w->Edit2, QStringLiteral("Mint tea"));
        QTest::keyClicks(w->Memo2, QStringLiteral("Steep."));
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        QTRY_VERIFY_WITH_TIMEOUT(theRecord(folder), 10000);
        const recovery::Record r = *theRecord(folder);
        QCOMPARE(r.fields, (recipe::RecipeFields{.name = QStringLiteral("Mint tea"),
                                                 .directions = QStringLiteral("Steep.")}));
        QCOMPARE(r.path, QString());
        QVERIFY(!r.bound);
        QVERIFY(r.typedAt >= before && r.typedAt <= after);

        // Saved: nothing is unsaved, and the file goes.
        const QString path = fx.dir.file("mint.txt");
        fx.dialogs.answerSave(path);
        fx.trigger("FileSaveItem");
        fx.form->recovery().waitForWrites();
        QCOMPARE(recoveryFiles(folder), QStringList());

        // Typed again: kept with the file it now belongs to.
        QTest::keyClicks(w->Memo2, QStringLiteral(" Serve."));
        QTRY_VERIFY_WITH_TIMEOUT(theRecord(folder), 10000);
        QCOMPARE(theRecord(folder)->fields.directions, QStringLiteral("Steep. Serve."));
        QCOMPARE(theRecord(folder)->path, path);
        QVERIFY(theRecord(folder)->bound);
        // With the file as the window wrote it, so that a recovered recipe's Save asks only if
        // the file changed since.
        QVERIFY(theRecord(folder)->known ==
                recipe::watch::stampOf(*platform::RegularFile::open(path)));
    }

    // The ways a window stops having unsaved changes, and those in which it keeps them.
    void theFileGoesOnlyWhenNothingIsUnsaved_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QByteArray>("recipe");
        const QByteArray saved("\0\0Tea\0\0Water\0\0Boil gently\0\0\0\0", 29);
        QTest::newRow("Save") << "save" << false << saved;
        QTest::newRow("closed, No to the question") << "close no" << false << kTea;
        QTest::newRow("closed, Yes to the question") << "close yes" << false << saved;
        QTest::newRow("typed back to the saved text") << "type back" << false << kTea;
        QTest::newRow("Save As cancelled") << "save as cancelled" << true << kTea;
        QTest::newRow("closed, Yes, the save fails") << "close yes fails" << true << kTea;
    }

    void theFileGoesOnlyWhenNothingIsUnsaved()
    {
        QFETCH(QString, how);
        QFETCH(bool, kept);
        QFETCH(QByteArray, recipe);
        MainFixture fx;
        fx.show();
        const QString folder = recoveryFolder(fx.dir);
        const QString recipes = fx.dir.file("recipes");
        const QString path = recipes + QStringLiteral("/tea.txt");
        std::unique_ptr<ReadOnlyDir> locked;
        QDir().mkpath(recipes);
        writeBytes(path, kTea);
        TMDIChild* w = fx.open(path);
        QVERIFY(w);
        w->Memo2->moveCursor(QTextCursor::End);
        QTest::keyClicks(w->Memo2, QStringLiteral(" gently"));
        QTRY_VERIFY_WITH_TIMEOUT(theRecord(folder), 10000);
        QCOMPARE(theRecord(folder)->fields.directions, QStringLiteral("Boil gently"));
        QCOMPARE(theRecord(folder)->path, path);

        if (how == QLatin1String("save")) {
            fx.trigger("FileSaveItem");
        } else if (how == QLatin1String("close no")) {
            fx.dialogs.answer(platform::Answer::No);
            fx.trigger("FileCloseItem");
        } else if (how == QLatin1String("close yes")) {
            fx.dialogs.answer(platform::Answer::Yes);
            fx.trigger("FileCloseItem");
        } else if (how == QLatin1String("type back")) {
            for (int i = 0; i < 7; ++i)
                QTest::keyClick(w->Memo2, Qt::Key_Backspace);
            QTRY_COMPARE_WITH_TIMEOUT(recoveryFiles(folder), QStringList(), 10000);
        } else if (how == QLatin1String("save as cancelled")) {
            fx.dialogs.answerSave(std::nullopt);
            fx.trigger("FileSaveAsItem");
        } else if (how == QLatin1String("close yes fails")) {
            QVERIFY(QFile::remove(path));
            locked = std::make_unique<ReadOnlyDir>(recipes, [&] { writeBytes(path, kTea); });
            if (!locked->ok())
                QSKIP(qPrintable(locked->why()));
            fx.dialogs.answer(platform::Answer::Yes);
            fx.dialogs.answer(platform::Answer::Ok);
            fx.trigger("FileCloseItem");
            QCOMPARE(fx.dialogs.messages(),
                     QStringList({"Confirm: Do you wish to save your changes?", kCannotSave}));
            QCOMPARE(fx.windows(), 1); // the window stays open, so does its recovery file
        }
        fx.form->recovery().keepNow();
        fx.form->recovery().waitForWrites();
        QCOMPARE(recoveryFiles(folder).size(), kept ? 1 : 0);
        if (kept)
            QCOMPARE(theRecord(folder)->fields.directions, QStringLiteral("Boil gently"));
        QCOMPARE(readBytes(path), recipe);
    }

    // A clean window whose file another program turns into something that is no recipe holds
    // the only copy of the recipe: it is kept as an unsaved one is, with its file.
    void aRecipeWhoseFileIsNoLongerOneIsKept()
    {
        MainFixture fx;
        fx.show();
        const QString folder = recoveryFolder(fx.dir);
        const QString path = fx.dir.file("tea.txt");
        writeBytes(path, kTea);
        QVERIFY(fx.open(path));
        writeBytes(path, "no longer a recipe");
        QTRY_VERIFY_WITH_TIMEOUT(theRecord(folder), 10000);
        const recovery::Record r = *theRecord(folder);
        QCOMPARE(r.fields, (recipe::RecipeFields{.name = QStringLiteral("Tea"),
                                                 .ingredients = QStringLiteral("Water"),
                                                 .directions = QStringLiteral("Boil")}));
        QCOMPARE(r.path, path);
        QVERIFY(r.bound);
        QCOMPARE(readBytes(path), QByteArray("no longer a recipe"));
    }

    // A window just opened, or made and never typed into, has nothing to keep.
    void aCleanWindowHasNone()
    {
        MainFixture fx;
        const QString path = fx.dir.file("tea.txt");
        writeBytes(path, kTea);
        QVERIFY(fx.open(path));
        fx.trigger("FileNewItem");
        fx.form->recovery().keepNow();
        fx.form->recovery().waitForWrites();
        QCOMPARE(recoveryFiles(recoveryFolder(fx.dir)), QStringList());
    }

    // Any dialog that comes up over the program (and may stay up long, or hang) finds what was
    // typed a moment ago in the recovery file already, without waiting for a pause.
    void keptAtOnceWhenADialogComesUp_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("the save question") << "FileCloseItem";
        QTest::newRow("Save As") << "FileSaveAsItem";
        QTest::newRow("mail") << "Emailthisrecipetoafriend1";
        QTest::newRow("find") << "Find1";
    }

    void keptAtOnceWhenADialogComesUp()
    {
        QFETCH(QString, command);
        TestProgramDir dir;
        platform::QtDialogs dialogs;
        TMainForm form(dialogs);
        form.show();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.item("FileNewItem")->trigger();
        TMDIChild* w = form.activeRecipe();
        QTest::keyClicks(w->Edit2, QStringLiteral("Sage"));
        std::optional<recovery::Record> seen;
        bool shown = false;
        whenModal([&](QWidget* modal) {
            shown = true;
            form.recovery().waitForWrites();
            seen = theRecord(recoveryFolder(dir));
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                for (QPushButton* b : box->findChildren<QPushButton*>()) {
                    if (b->text() == QLatin1String("&No"))
                        b->click();
                }
            } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                dialog->reject();
            }
        });
        form.item(command)->trigger();
        QVERIFY(shown);
        QVERIFY(seen);
        QCOMPARE(seen->fields.name, QStringLiteral("Sage"));
        for (TMDIChild* left : form.documents().windows())
            left->rememberFields();
        form.close();
    }
};

QTEST_MAIN(TestKeeping)
#include "test_keeping.moc"
