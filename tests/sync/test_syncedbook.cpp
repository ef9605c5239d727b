// A book kept on two machines by Syncthing: two real instances on loopback, each keeping one
// program directory, introduced to each other by their device IDs. A recipe saved in program A
// shows in program B's open book; both changing the same recipe while they cannot reach each
// other gives a conflict that B's book shows, and resolving it there leaves one recipe, the other
// in the trash, on both machines.

#include "Fixture.h"
#include "Syncthing.h"

#include "book/BookWindow.h"
#include "collection/Collection.h"
#include "conflicts/ConflictDialog.h"
#include "platform/AtomicFile.h"
#include "recipe/RecipeFile.h"

#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>

namespace {

// How long a change may take to reach the other machine and its book.
constexpr int kBound = 30000;
const QString kFolder = QStringLiteral("recipes");

// The recipe files of a folder (its settings and the sync service's own files left out).
QStringList recipeFiles(const QString& dir)
{
    QStringList out;
    for (const QString& name : QDir(dir).entryList(QDir::Files))
        if (!name.endsWith(QLatin1String(".ini")))
            out << name;
    return out;
}

QStringList rows(book::BookWindow& book)
{
    QStringList out;
    const QAbstractItemModel* m = book.findChild<QTableView*>("Recipes")->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, 0).data().toString();
    return out;
}

} // namespace

class TestSyncedBook : public QObject
{
    Q_OBJECT

    QTemporaryDir home_;

private slots:
    void initTestCase()
    {
        // Resolving a conflict puts a file in the desktop's trash, in HOME.
        QVERIFY(home_.isValid());
        qputenv("HOME", QFile::encodeName(home_.path()));
        qunsetenv("XDG_DATA_HOME");
        QVERIFY2(Syncthing::available(), "syncthing is missing: scripts/install-deps installs it");
    }

    void twoMachines()
    {
        MainFixture a; // program A, with its program directory
        QTemporaryDir dirB;
        QVERIFY(dirB.isValid());
        Syncthing syncA(QStringLiteral("A"));
        Syncthing syncB(QStringLiteral("B"));
        QCOMPARE(syncA.generate(), QString());
        QCOMPARE(syncB.generate(), QString());
        QCOMPARE(syncA.share(kFolder, a.dir.path(), syncB, 2), QString());
        QCOMPARE(syncB.share(kFolder, dirB.path(), syncA, 2), QString());
        QCOMPARE(syncA.start(), QString());
        QCOMPARE(syncB.start(), QString());
        const auto connected = [&](const QJsonObject& data) {
            return data.value("id").toString() == syncB.deviceId();
        };
        QVERIFY2(syncA.waitForEvent("DeviceConnected", 0, connected, kBound),
                 syncA.output().constData());

        // Program B's book is open on its program directory.
        ScriptedDialogs dialogsB;
        collection::Collection filesB(dialogsB);
        book::BookWindow bookB(
            dirB.path(), [](const QString&) {}, filesB);
        bookB.show();
        QTRY_VERIFY(!bookB.loading());
        QCOMPARE(rows(bookB), QStringList());

        // A recipe saved in program A shows in B's book.
        TMDIChild* w = a.newRecipe({.name = "Chai", .directions = "Boil the water"});
        a.dialogs.answerSave(a.dir.file("chai.txt"));
        a.trigger("FileSaveItem");
        QCOMPARE(recipeFiles(a.dir.path()), QStringList({"chai.txt"}));
        QTRY_VERIFY2_WITH_TIMEOUT(rows(bookB) == QStringList({"Chai"}), syncB.output().constData(),
                                  kBound);
        QCOMPARE(readBytes(dirB.filePath("chai.txt")), readBytes(a.dir.file("chai.txt")));
        // Syncthing's own folder is no category.
        QCOMPARE(bookB.findChild<QTreeWidget*>("Categories")->topLevelItemCount(), 1);

        // B's device paused on A: both change the recipe, each scans its own change.
        int since = syncA.lastEvent();
        QString error;
        QVERIFY2(syncA.post("/rest/system/pause?device=" + syncB.deviceId(), &error),
                 qPrintable(error));
        QVERIFY2(syncA.waitForEvent("DeviceDisconnected", since, connected, kBound),
                 syncA.output().constData());
        w->setFields({.name = "Chai", .directions = "Boil the milk"});
        a.trigger("FileSaveItem");
        {
            platform::AtomicFile file(dirB.filePath("chai.txt"));
            QVERIFY(file.open());
            file.write(recipe::recipeBytes({.name = "Chai", .directions = "Boil the cream"}));
            file.commit();
        }
        const QByteArray milk = readBytes(a.dir.file("chai.txt"));
        const QByteArray cream = readBytes(dirB.filePath("chai.txt"));
        QVERIFY(milk.contains("milk"));
        QVERIFY(cream.contains("cream"));
        QVERIFY2(syncA.post("/rest/db/scan?folder=" + kFolder, &error, kBound), qPrintable(error));
        QVERIFY2(syncB.post("/rest/db/scan?folder=" + kFolder, &error, kBound), qPrintable(error));

        // Resumed, they meet: B's book shows the conflict.
        QVERIFY2(syncA.post("/rest/system/resume?device=" + syncB.deviceId(), &error),
                 qPrintable(error));
        // What a failure says: B's list, both folders, and where each instance stands.
        const auto state = [&] {
            const auto status = [&](Syncthing& s) {
                const auto st = s.get("/rest/db/status?folder=" + kFolder);
                return st ? QString::fromUtf8(st->toJson(QJsonDocument::Compact)) : QString();
            };
            return rows(bookB).join(" / ") + "\nA: " + recipeFiles(a.dir.path()).join(" / ") +
                   "\nB: " + recipeFiles(dirB.path()).join(" / ") + "\nA: " + status(syncA) +
                   "\nB: " + status(syncB);
        };
        QTRY_VERIFY2_WITH_TIMEOUT(rows(bookB) == QStringList({"Chai (conflict)"}),
                                  qPrintable(state()), kBound);
        QCOMPARE(bookB.findChild<QLabel*>("ConflictCount")->text(), QStringLiteral("1 conflict"));
        QStringList pair = recipeFiles(dirB.path());
        QVERIFY2(pair.removeAll("chai.txt") == 1 && pair.size() == 1 &&
                     pair.first().startsWith("chai.sync-conflict-"),
                 qPrintable(recipeFiles(dirB.path()).join(" / ")));
        const QString copy = dirB.filePath(pair.first());
        const QByteArray original = readBytes(dirB.filePath("chai.txt"));
        const QByteArray copied = readBytes(copy);
        QCOMPARE(QSet<QByteArray>({original, copied}), QSet<QByteArray>({milk, cream}));

        // Resolved in B's book, keeping the copy: one recipe, the other in the trash, and A
        // ends the same.
        auto* list = bookB.findChild<QTableView*>("Recipes");
        list->setCurrentIndex(list->model()->index(0, 0));
        QAction* resolve = list->findChild<QAction*>("ResolveConflict");
        QVERIFY(resolve->isEnabled());
        resolve->trigger();
        auto* dialog = bookB.findChild<conflicts::ConflictDialog*>("ResolveConflict");
        QVERIFY(dialog);
        QCOMPARE(dialog->copy(), copy);
        QTest::mouseClick(dialog->findChild<QPushButton*>("KeepCopy"), Qt::LeftButton);
        QCOMPARE(recipeFiles(dirB.path()), QStringList({"chai.txt"}));
        QCOMPARE(readBytes(dirB.filePath("chai.txt")), copied);
        QCOMPARE(readBytes(home_.path() + "/.local/share/Trash/files/chai.txt"), original);
        QTRY_COMPARE(rows(bookB), QStringList({"Chai"}));
        QTRY_VERIFY2_WITH_TIMEOUT(recipeFiles(a.dir.path()) == QStringList({"chai.txt"}) &&
                                      readBytes(a.dir.file("chai.txt")) == copied,
                                  qPrintable(recipeFiles(a.dir.path()).join(" / ")), kBound);
    }
};

QTEST_MAIN(TestSyncedBook)
#include "test_syncedbook.moc"
