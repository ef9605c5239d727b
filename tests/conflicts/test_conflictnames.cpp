// Which file names are conflict copies, and of which file: the names Syncthing and Nextcloud
// give them, odd names of either kind, and names that only look like one.

#include "conflicts/ConflictNames.h"

#include <QtTest>

// Feeds file names one by one to the conflict name parser and checks what it makes of each. A
// table pairs every name with the file it should be a copy of and the time in it, or with an empty
// original when the parser must refuse it. Qt Test fills the table first, then runs the check once
// per row, so a failing name does not stop the rest.
class TestConflictNames : public QObject
{
    Q_OBJECT

private slots:
    // Rows are streamed in the order of the columns below, with the same types; a plain string
    // literal becomes a QString, which is why the times need no wrapping.
    void names_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("original"); // empty: no conflict copy
        QTest::addColumn<QString>("when");

        // Syncthing
        QTest::newRow("syncthing") << QByteArray("Tea.sync-conflict-20261225-164012-ABCDEF2.txt")
                                   << QByteArray("Tea.txt") << "2026-12-25 16:40:12";
        QTest::newRow("syncthing, older, no device")
            << QByteArray("Tea.sync-conflict-20261225-164012.txt") << QByteArray("Tea.txt")
            << "2026-12-25 16:40:12";
        QTest::newRow("syncthing, no extension")
            << QByteArray("Tea.sync-conflict-20261225-164012-ABCDEF2") << QByteArray("Tea")
            << "2026-12-25 16:40:12";
        // Only the mark is cut out, so earlier dots stay in the name.
        QTest::newRow("syncthing, dots in the name")
            << QByteArray("Mrs. B.'s tea.sync-conflict-20260101-000000-ZZZZZZZ.txt")
            << QByteArray("Mrs. B.'s tea.txt") << "2026-01-01 00:00:00";
        // What follows the mark is joined on again: "tea.txt" and ".bak" give "tea.txt.bak".
        QTest::newRow("syncthing, extension after another")
            << QByteArray("tea.txt.sync-conflict-20260101-000000-ABCDEFG.bak")
            << QByteArray("tea.txt.bak") << "2026-01-01 00:00:00";
        // 2028 is a leap year, so 29 February must pass here, while 30 February is refused further
        // down.
        QTest::newRow("syncthing, not ASCII")
            << QByteArray("Crème brûlée.sync-conflict-20280229-235959-A234567.txt")
            << QByteArray("Crème brûlée.txt") << "2028-02-29 23:59:59";
        // One mark comes off, the last, and the time is that mark's: 2 January, not 1 January.
        QTest::newRow("syncthing, copy of a copy")
            << QByteArray("Tea.sync-conflict-20260101-000000-AAAAAAA.sync-conflict-"
                          "20260102-000000-BBBBBBB.txt")
            << QByteArray("Tea.sync-conflict-20260101-000000-AAAAAAA.txt") << "2026-01-02 00:00:00";
        // The last mark has no date after it, so it counts as the extension and the one before it
        // is used. Looking at the last mark alone would miss this copy.
        QTest::newRow("syncthing, an extension like a mark")
            << QByteArray("A.sync-conflict-20260101-000000-ABCDEFG.sync-conflict-XYZ")
            << QByteArray("A.sync-conflict-XYZ") << "2026-01-01 00:00:00";
        // The folder part stays in the original.
        QTest::newRow("syncthing, kept anywhere")
            << QByteArray("home/anna/Tea.sync-conflict-20261225-164012-ABCDEF2.txt")
            << QByteArray("home/anna/Tea.txt") << "2026-12-25 16:40:12";

        // Nextcloud
        QTest::newRow("nextcloud") << QByteArray("Tea (conflicted copy 2018-04-10 093612).txt")
                                   << QByteArray("Tea.txt") << "2018-04-10 09:36:12";
        // The user may hold blanks, so the date and time are found from the end of the brackets.
        QTest::newRow("nextcloud, with the user")
            << QByteArray("Tea (conflicted copy Anna Maria 2018-04-10 093612).txt")
            << QByteArray("Tea.txt") << "2018-04-10 09:36:12";
        QTest::newRow("nextcloud, no extension")
            << QByteArray("Tea (conflicted copy 2018-04-10 093612)") << QByteArray("Tea")
            << "2018-04-10 09:36:12";
        QTest::newRow("nextcloud, a numbered name")
            << QByteArray("Soup (2) (conflicted copy 2018-04-10 093612).txt")
            << QByteArray("Soup (2).txt") << "2018-04-10 09:36:12";
        // The mark ends at the bracket right after the time, not at the last one in the name.
        QTest::newRow("nextcloud, a bracket in the extension")
            << QByteArray("Tea (conflicted copy 2018-04-10 093612).a)b") << QByteArray("Tea.a)b")
            << "2018-04-10 09:36:12";
        // Splitting at the first dot would cut this name inside the brackets.
        QTest::newRow("nextcloud, a user with a dot")
            << QByteArray("Tea (conflicted copy a.b 2018-04-10 093612).txt")
            << QByteArray("Tea.txt") << "2018-04-10 09:36:12";

        // Names that only look like a conflict copy's.
        const char* alike[] = {
            "Tea.sync-conflict.txt",
            "Tea.sync-conflict-2026-12-25.txt",
            "Tea.sync-conflict-20261325-120000-ABCDEF2.txt", // month 13
            "Tea.sync-conflict-20260230-120000-ABCDEF2.txt", // 30 February
            "Tea.sync-conflict-20261225-246000-ABCDEF2.txt", // no such time
            "Tea.sync-conflict-20261225-120000-abcdef2.txt", // devices are upper case
            "Tea.sync-conflict-20261225-120000-ABCDEF.txt",  // six characters
            "Tea.sync-conflict-20261225-120000-ABCDEF2.txt.bak",
            "Tea.sync-conflict-20261225-120000-ABCDEF2 draft.txt",
            ".sync-conflict-20261225-120000-ABCDEF2.txt", // no name before it
            "home/anna/.sync-conflict-20261225-120000-ABCDEF2.txt",
            "Tea (conflicted copy).txt",
            "Tea (conflicted copy 2018-04-10).txt",
            "Tea (conflicted copy 2018-04-10 093612) draft.txt",
            "Tea(conflicted copy 2018-04-10 093612).txt",
            "Tea (Conflicted Copy 2018-04-10 093612).txt",
            "Tea (conflicted copy 2018-02-30 093612).txt",
            "Tea (conflicted copy Anna2018-04-10 093612).txt",
            "Tea (conflicted copy  2018-04-10 093612).txt", // a blank and no user
            " (conflicted copy 2018-04-10 093612).txt",
            "Conflict of flavours.txt",
            "Tea.txt",
        };
        // The name doubles as the row's tag, so a failure shows which one was taken for a copy.
        for (const char* name : alike)
            QTest::newRow(name) << QByteArray(name) << QByteArray() << QString();
    }

    void names()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, original);
        QFETCH(QString, when);
        const std::optional<conflicts::ConflictName> found = conflicts::conflictOf(name);
        // A real copy that is not recognised fails here, so the return below is reached only by
        // names rightly refused.
        QCOMPARE(found.has_value(), !original.isEmpty());
        if (!found)
            return;
        // Checked for real copies only: a yes for a name that conflictOf refuses would go
        // unnoticed.
        QVERIFY(conflicts::mayBeConflict(name));
        QCOMPARE(found->original, original);
        QCOMPARE(found->when.toString("yyyy-MM-dd hh:mm:ss"), when);
        // The expected service is read from the name itself, which works as long as no Nextcloud
        // row contains the Syncthing mark.
        QCOMPARE(found->service, name.contains(".sync-conflict-") ? conflicts::Service::Syncthing
                                                                  : conflicts::Service::Nextcloud);
    }
};

QTEST_GUILESS_MAIN(TestConflictNames)
#include "test_conflictnames.moc"
