// Recovery files: the form they are written in and never taken for a recipe when damaged, the
// folder whose locks keep a running program's files to itself, and the main window keeping each
// recipe window with unsaved changes in a file of its own.

#include "Fixture.h"
#include "Nobody.h"
#include "RecoveryTests.h"

#include "platform/QtDialogs.h"
#include "recovery/Folder.h"
#include "recovery/Keeper.h"

#include <QDateTime>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <sys/stat.h>

namespace {

using recovery::Record;

// A recovery file written by hand from its published form, for the recipe mintTea() bound to
// /recipes/mint.txt (its stamp not known) and last typed at 2026-01-01 00:00 UTC.
const QByteArray kHandWritten =
    QByteArray("MJLRECOVERY 1\n"
               "1767225600000\n"
               "1\n"
               "17\n"
               "/recipes/mint.txt\n"
               "0\n"
               "44\n"
               "1 Jan\0\0Mint tea\0\0Mint\r\nWater\0\0Steep.\0\0Anne\0\0\n"
               "e6e0cb89918833a3eef1cf17150f3020"
               "f9daf912bdac9a7b82eb6ae540548a12\n",
               166);

Record mintRecord()
{
    return {.fields = mintTea(),
            .path = QStringLiteral("/recipes/mint.txt"),
            .bound = true,
            .typedAt = 1767225600000};
}

int modeOf(const QString& path)
{
    struct stat st
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace

class TestRecovery : public QObject
{
    Q_OBJECT

private slots:
    // The form.

    void readsAFileWrittenByHand()
    {
        recovery::ReadOutcome outcome;
        const auto record = recovery::decodeRecord(kHandWritten, outcome);
        QVERIFY(record);
        QCOMPARE(outcome, recovery::ReadOutcome::Read);
        QCOMPARE(*record, mintRecord());
        QCOMPARE(recovery::encodeRecord(mintRecord()), kHandWritten);
    }

    void readsBackWhatItWrites_data()
    {
        QTest::addColumn<Record>("record");
        QTest::newRow("unbound, nothing typed") << Record{};
        QTest::newRow("Windows-1252") << mintRecord();
        QTest::newRow("every language, no file")
            << Record{.fields = {.date = QStringLiteral("\u4e00\u6708"),
                                 .name = QStringLiteral("\u0411\u043e\u0440\u0449 \U0001F963"),
                                 .ingredients = QStringLiteral("e\u0301\r\n\r\n\u05de\u05dc\u05d7"),
                                 .directions = QStringLiteral("\u00ef\u00bb\u00bf first"),
                                 .from = QStringLiteral("\u0416")},
                      .typedAt = 1};
        Record known = mintRecord();
        known.known = recipe::watch::DiskStamp{.device = 2049,
                                               .inode = 9223372036854775807ull,
                                               .size = 44,
                                               .modifiedNs = 1767225000123456789,
                                               .changedNs = 0,
                                               .hash = QByteArray(32, '\xa5')};
        QTest::newRow("the file's stamp as the window knew it") << known;
        QTest::newRow("a path with blanks and lines in a long memo")
            << Record{.fields = {.name = QStringLiteral("Bread"),
                                 .directions = QString(100000, QLatin1Char('x')) +
                                               QStringLiteral("\r\nMJLRECOVERY 1\r\n")},
                      .path = QStringLiteral("/home/anne/My Recipes/bread\n2.txt"),
                      .bound = true,
                      .typedAt = 4102444800000};
    }

    void readsBackWhatItWrites()
    {
        QFETCH(Record, record);
        recovery::ReadOutcome outcome;
        const auto back = recovery::decodeRecord(recovery::encodeRecord(record), outcome);
        QVERIFY(back);
        QCOMPARE(*back, record);
    }

    // A file cut short anywhere (a write that never finished) or with any byte changed (a
    // sector gone bad) is never taken for a recipe.
    void neverTakesADamagedFile()
    {
        for (qsizetype size = 0; size < kHandWritten.size(); ++size) {
            recovery::ReadOutcome outcome;
            QVERIFY2(!recovery::decodeRecord(kHandWritten.first(size), outcome),
                     qPrintable(QStringLiteral("cut at %1").arg(size)));
            QCOMPARE(outcome, recovery::ReadOutcome::Damaged);
        }
        for (qsizetype at = 0; at < kHandWritten.size(); ++at) {
            for (char bit : {'\x01', '\x80'}) {
                QByteArray bad = kHandWritten;
                bad[at] = char(bad[at] ^ bit);
                recovery::ReadOutcome outcome;
                QVERIFY2(!recovery::decodeRecord(bad, outcome),
                         qPrintable(QStringLiteral("byte %1 changed").arg(at)));
            }
        }
        QByteArray longer = kHandWritten;
        longer.insert(longer.indexOf("Steep."), "x");
        recovery::ReadOutcome outcome;
        QVERIFY(!recovery::decodeRecord(longer, outcome));
        QVERIFY(!recovery::decodeRecord(kHandWritten + kHandWritten, outcome));
        QCOMPARE(outcome, recovery::ReadOutcome::Damaged);
        // A later form is not this program's to read, nor to throw away.
        QByteArray later = kHandWritten;
        later[12] = '2';
        QVERIFY(!recovery::decodeRecord(later, outcome));
        QCOMPARE(outcome, recovery::ReadOutcome::LaterVersion);
    }

    // The folder.

    void theFolderAndItsFilesAreTheUsersOwn()
    {
        TestProgramDir dir;
        const QString folder = recoveryFolder(dir);
        {
            recovery::Folder f(folder);
            QVERIFY2(f.usable(), qPrintable(f.why()));
            f.write(1, mintRecord());
            QCOMPARE(modeOf(folder), 0700);
            QCOMPARE(modeOf(f.fileFor(1)), 0600);
            QVERIFY(recordIn(f.fileFor(1)) == mintRecord());
            f.remove(1);
            QCOMPARE(recoveryFiles(folder), QStringList());
        }
        // Nothing was left to offer: the instance's lock file went with it.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
        // A folder others may enter is narrowed to its user.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions(0x7777)));
        {
            recovery::Folder f(folder);
            QVERIFY(f.usable());
            QCOMPARE(modeOf(folder), 0700);
        }
        // A link is never followed to wherever it points.
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(QFile::link(dir.path(), folder));
        recovery::Folder linked(folder);
        QVERIFY(!linked.usable());
        QCOMPARE(linked.why(), folder + QStringLiteral(" is not a folder of this user's"));
    }

    // Run as an ordinary user, whom the permission bits bind: the main window narrows a recovery
    // folder others may enter to its user and keeps recipes there; a link, or another user's
    // folder, it leaves as it is and keeps nothing in, and its status bar says why.
    void theMainWindowUsesOnlyTheUsersOwnFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("usable");
        QTest::newRow("the user's, open to others") << "wide" << true;
        QTest::newRow("a link to the user's") << "link" << false;
        QTest::newRow("another user's, open to all") << "others" << false;
    }

    void theMainWindowUsesOnlyTheUsersOwnFolder()
    {
        QFETCH(QString, folder);
        QFETCH(bool, usable);
        if (folder == QLatin1String("others") && !runningAsRoot())
            QSKIP("only root can make a folder of another user's");
        TestProgramDir dir;
        for (const QString& own : {dir.path(), dir.applications(), dir.cache(), dir.state()})
            setOwner(own, 65534);
        const QString named = recoveryFolder(dir);
        const QString elsewhere = dir.state() + QStringLiteral("/elsewhere");
        QVERIFY(QDir().mkpath(dir.state() + QStringLiteral("/marjolet")));
        setOwner(dir.state() + QStringLiteral("/marjolet"), 65534);
        // The folder as it is found; `used` is where the files would go.
        const QString used = folder == QLatin1String("link") ? elsewhere : named;
        QVERIFY(QDir().mkdir(used));
        if (folder != QLatin1String("others"))
            setOwner(used, 65534);
        setMode(used, 0777);
        if (folder == QLatin1String("link"))
            QVERIFY(QFile::link(elsewhere, named));

        QString status;
        QStringList kept;
        {
            AsNobody nobody;
            QVERIFY(nobody.ok());
            ScriptedDialogs dialogs;
            TMainForm form(dialogs);
            status = form.StatusBar->currentMessage();
            form.item(QStringLiteral("FileNewItem"))->trigger();
            TMDIChild* w = form.activeRecipe();
            QVERIFY(w);
            QTest::keyClicks(w->Edit2, QStringLiteral("Sage"));
            form.recovery().keepNow();
            form.recovery().waitForWrites();
            kept = recoveryFiles(used);
            w->rememberFields();
            form.close();
        }
        QCOMPARE(status, usable ? QString()
                                : QStringLiteral("Unsaved changes cannot be kept for recovery: ") +
                                      named + QStringLiteral(" is not a folder of this user's"));
        QCOMPARE(kept.size(), usable ? 1 : 0);
        QCOMPARE(modeOf(used), usable ? 0700 : 0777);
    }

    // A program's files are offered only once it is gone, and then to one later start only.
    void aRunningProgramKeepsItsFilesToItself()
    {
        TestProgramDir dir;
        const QString folder = recoveryFolder(dir);
        auto first = std::make_unique<recovery::Folder>(folder);
        first->write(1, mintRecord());
        Record second = mintRecord();
        second.fields.name = QStringLiteral("Sage tea");
        second.typedAt += 1000;
        first->write(2, second);
        recovery::Folder other(folder);
        QCOMPARE(other.takeLeftOvers().size(), 0);

        first.reset(); // gone, leaving its files
        QCOMPARE(recoveryFiles(folder).size(), 2);
        recovery::Folder later(folder);
        recovery::Folder yetLater(folder);
        const QList<recovery::LeftOver> taken = later.takeLeftOvers();
        QCOMPARE(taken.size(), 2);
        QCOMPARE(taken[0].record, mintRecord()); // oldest typed first
        QCOMPARE(taken[1].record, second);
        QCOMPARE(yetLater.takeLeftOvers().size(), 0);

        later.discard(taken[0]);
        later.release(); // "Later" for the other one
        const QList<recovery::LeftOver> again = yetLater.takeLeftOvers();
        QCOMPARE(again.size(), 1);
        QCOMPARE(again[0].record, second);
        yetLater.discard(again[0]);
        yetLater.release();
        // Nothing of the program that is gone is left, not even its lock file: only those of the
        // three that run.
        QCOMPARE(QDir(folder).entryList({QStringLiteral("*.lock")}, QDir::Files).size(), 3);
        QCOMPARE(recoveryFiles(folder), QStringList());
    }

    // What a killed program left besides its files: a damaged one goes (it can never be
    // offered), one of a later version stays for that version, and a write's temporary goes.
    void leftOversThatAreNoRecipe()
    {
        TestProgramDir dir;
        const QString folder = recoveryFolder(dir);
        QString damaged;
        QString later;
        QString temporary;
        {
            recovery::Folder gone(folder);
            gone.write(1, mintRecord());
            damaged = gone.fileFor(2);
            writeBytes(damaged, kHandWritten.first(100));
            later = gone.fileFor(3);
            QByteArray next = kHandWritten;
            next[12] = '2';
            writeBytes(later, next);
            const QString name = QFileInfo(gone.fileFor(4)).fileName();
            temporary = folder + QStringLiteral("/.") + name + QStringLiteral(".k3j9");
            writeBytes(temporary, kHandWritten.first(50));
        }
        recovery::Folder start(folder);
        const QList<recovery::LeftOver> taken = start.takeLeftOvers();
        QCOMPARE(taken.size(), 1);
        QCOMPARE(taken[0].record, mintRecord());
        QVERIFY(!QFile::exists(damaged));
        QVERIFY(!QFile::exists(temporary));
        QVERIFY(QFile::exists(later));
    }
};

QTEST_MAIN(TestRecovery)
#include "test_recovery.moc"
