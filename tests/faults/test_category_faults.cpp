// The category manager of the main window under faults: ten thousand categories, one that cannot
// be listed, folders that someone else removes or renames while the dialog is open, and names
// with blanks, UTF-8 and leading dots.

#include "Faults.h"
#include "Fixture.h"

#include "category/newcate.h"

#include <QDir>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTreeWidget>
#include <algorithm>

namespace {

const QString kRenameError =
    QStringLiteral("Error: An error occurred and the category can not be renamed.");
const QString kRemoveError = QStringLiteral(
    "Error: An error occurred and the category can not be removed, it may not be empty.");

} // namespace

class TestCategoryFaults : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainFixture> m;

    Tcategory* dialog() const { return &m->form->category(); }
    QTreeWidget* list() const
    {
        return dialog()->findChild<QTreeWidget*>(QStringLiteral("ListView1"));
    }
    QAction* action(const char* name) const
    {
        return dialog()->findChild<QAction*>(QLatin1String(name));
    }
    void mkdir(const QString& name) const { QVERIFY(QDir().mkpath(m->dir.file(name))); }

    // Shows the main window's category manager as its command does, without the nested loop.
    void show()
    {
        dialog()->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog()));
    }

    // The rows as the user sees them, "name|count", in list order.
    QStringList rows() const
    {
        QStringList out;
        for (int i = 0; i < list()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = list()->topLevelItem(i);
            out << row->text(0) + QLatin1Char('|') + row->text(1);
        }
        return out;
    }

    QTreeWidgetItem* row(const QString& name) const
    {
        const auto found = list()->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
        return found.isEmpty() ? nullptr : found.first();
    }

    void select(const QString& name)
    {
        QTreeWidgetItem* item = row(name);
        QVERIFY2(item, qPrintable(name));
        list()->setCurrentItem(item, 0);
    }

    // Renames a row in place as the user does: F2, the new name, Enter.
    void rename(const QString& from, const QString& to)
    {
        select(from);
        QTest::keyClick(list(), Qt::Key_F2);
        auto* edit = list()->viewport()->findChild<QLineEdit*>();
        QVERIFY(edit);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        typeText(edit, to);
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_VERIFY(!list()->viewport()->findChild<QLineEdit*>() ||
                    !list()->viewport()->findChild<QLineEdit*>()->isVisible());
    }

    QStringList folders() const
    {
        return QDir(m->dir.path())
            .entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

private slots:
    void initTestCase() { platform::help::install(*qApp); }

    void init()
    {
        m = std::make_unique<MainFixture>();
        // Only what the tests make: the program directory's own files are not categories.
        QVERIFY(folders().isEmpty());
    }

    void cleanup()
    {
        dialog()->hide();
        QVERIFY2(m->dialogs.unexpected.isEmpty(),
                 qPrintable(m->dialogs.unexpected.join(QLatin1Char('\n'))));
        m.reset();
    }

    // Made in a shuffled order, each holding 0 to 3 entries: the listing completes, in name
    // order, with every count right.
    void tenThousandCategories()
    {
        QStringList expected;
        std::vector<int> order(10000);
        for (int i = 0; i < 10000; ++i) {
            order[size_t(i)] = i;
            expected << QStringLiteral("Recipes %1|%2").arg(i, 5, 10, QLatin1Char('0')).arg(i % 4);
        }
        std::shuffle(order.begin(), order.end(), *QRandomGenerator::global());
        for (int i : order) {
            const QString name = QStringLiteral("Recipes %1").arg(i, 5, 10, QLatin1Char('0'));
            mkdir(name);
            for (int k = 0; k < i % 4; ++k)
                writeBytes(m->dir.file(name + QStringLiteral("/r%1.txt").arg(k)), "x");
        }
        // Through the main window's command, the dialog modal over it.
        bool listed = false;
        whenModal([&](QWidget* modal) {
            listed = modal == dialog() && rows() == expected;
            action("Close1")->trigger();
        });
        m->trigger("NewCategory1");
        QVERIFY(listed);
        QVERIFY(!dialog()->isVisible());
        QCOMPARE(m->dialogs.messages(), QStringList());
    }

    // A category that cannot be listed shows an empty count; the others are listed as usual.
    void categoryThatCannotBeListed()
    {
        mkdir("Closed");
        mkdir("Open");
        writeBytes(m->dir.file("Closed/secret.txt"), "x");
        writeBytes(m->dir.file("Open/a.txt"), "x");
        // Mode 000 closes it to its owner too; root lists whatever the bits say, so there the
        // listing runs as uid 65534.
        setMode(m->dir.path(), 0755);
        setMode(m->dir.file("Closed"), 0);
        {
            AsNobody nobody;
            QVERIFY(nobody.ok());
            show();
        }
        setMode(m->dir.file("Closed"), 0755); // so that the folder can be removed afterwards
        QCOMPARE(rows(), QStringList({"Closed|", "Open|1"}));
        QCOMPARE(m->dialogs.messages(), QStringList());
    }

    void folderRemovedOrRenamedWhileTheDialogIsOpen_data()
    {
        QTest::addColumn<bool>("removed");
        QTest::newRow("removed by someone else") << true;
        QTest::newRow("renamed by someone else") << false;
    }

    // The row of a folder that is gone: deleting it or renaming it gives the program's box and
    // changes nothing else; the other rows and commands go on working.
    void folderRemovedOrRenamedWhileTheDialogIsOpen()
    {
        QFETCH(bool, removed);
        mkdir("Soups");
        mkdir("Stews");
        writeBytes(m->dir.file("Stews/beef.txt"), "x");
        show();
        QCOMPARE(rows(), QStringList({"Soups|0", "Stews|1"}));
        if (removed)
            QVERIFY(QDir().rmdir(m->dir.file("Soups")));
        else
            QVERIFY(QDir().rename(m->dir.file("Soups"), m->dir.file("Broths")));
        const QStringList left =
            removed ? QStringList({"Stews"}) : QStringList({"Broths", "Stews"});

        m->dialogs.answer(platform::Answer::Ok);
        select("Soups");
        action("DeleteCategory1")->trigger();
        QCOMPARE(m->dialogs.messages(), QStringList({kRemoveError}));
        QCOMPARE(rows(), QStringList({"Soups|0", "Stews|1"}));

        m->dialogs.answer(platform::Answer::Ok);
        rename("Soups", "Chowders");
        QCOMPARE(m->dialogs.messages(), QStringList({kRemoveError, kRenameError}));
        QCOMPARE(rows(), QStringList({"Soups|0", "Stews|1"}));
        QCOMPARE(folders(), left);

        // Nothing else broke: the other row renames, and New Category lists afresh.
        rename("Stews", "Casseroles");
        QCOMPARE(rows(), QStringList({"Casseroles|1", "Soups|0"}));
        QCOMPARE(readBytes(m->dir.file("Casseroles/beef.txt")), QByteArray("x"));
        action("NewCategory1")->trigger();
        QTest::keyClick(list()->viewport()->findChild<QLineEdit*>(), Qt::Key_Escape);
        QCOMPARE(rows(), removed ? QStringList({"Casseroles|1", "New Category|0"})
                                 : QStringList({"Broths|0", "Casseroles|1", "New Category|0"}));
        QCOMPARE(m->dialogs.messages(), QStringList({kRemoveError, kRenameError}));
    }

    // Names with blanks, UTF-8 and leading dots are categories like any other: listed with
    // their counts, renamed and removed on disk under exactly their names.
    void namesWithBlanksUtf8AndLeadingDots()
    {
        const QStringList names{"  two leading blanks",
                                "trailing blank ",
                                "Crème brûlée",
                                "日本の料理",
                                ".hidden",
                                "..two dots",
                                "...",
                                "a.b"};
        for (const QString& name : names)
            mkdir(name);
        writeBytes(m->dir.file("Crème brûlée/.secret"), "x");
        writeBytes(m->dir.file("Crème brûlée/ünïcode.txt"), "x");
        mkdir("日本の料理/寿司");
        show();
        QStringList expected;
        for (const QString& name : names)
            expected << name + (name == "Crème brûlée" ? "|2" : name == "日本の料理" ? "|1" : "|0");
        QStringList shown = rows();
        std::sort(shown.begin(), shown.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(shown, expected);

        rename(".hidden", "Über . dots ");
        rename("日本の料理", ".日本");
        QVERIFY(QFileInfo(m->dir.file("Über . dots ")).isDir());
        QVERIFY(QFileInfo(m->dir.file(".日本/寿司")).isDir());
        QVERIFY(!QFileInfo::exists(m->dir.file(".hidden")));
        select("...");
        action("DeleteCategory1")->trigger();
        select("  two leading blanks");
        action("DeleteCategory1")->trigger();
        QVERIFY(!QFileInfo::exists(m->dir.file("...")));
        QVERIFY(!QFileInfo::exists(m->dir.file("  two leading blanks")));
        QStringList onDisk = folders();
        QStringList listed;
        for (const QString& r : rows())
            listed << r.section(QLatin1Char('|'), 0, 0);
        std::sort(onDisk.begin(), onDisk.end());
        std::sort(listed.begin(), listed.end());
        QCOMPARE(listed, onDisk);
        QCOMPARE(onDisk.size(), names.size() - 2);
        QCOMPARE(m->dialogs.messages(), QStringList());
    }
};

QTEST_MAIN(TestCategoryFaults)
#include "test_category_faults.moc"
