// Opening one recipe path as Open does once its dialog has chosen the file: the same boxes and
// limit, and, when asked, the window that already shows the file brought to the front instead of
// a second one.

#include "Fixture.h"

#include <QDir>

using recipe::IfOpen;

namespace {

const QByteArray kTea("\0\0Tea\0\0Water\r\nMint\0\0Boil\0\0\0\0", 28);
const QByteArray kSoup("\0\0Soup\0\0Leek\0\0Stir\0\0\0\0", 22);
const QString kTooMany = QStringLiteral(
    "Error: Too many windows open, please close one before trying this operation again.");
const QString kInvalid =
    QStringLiteral("Error: File cannot be opened!  Invalid format (it may not be an MJL record).");
const QString kCannotRead =
    QStringLiteral("Error: File could not be read from!  Please make sure the file exists.");

} // namespace

class TestOpenPath : public QObject
{
    Q_OBJECT
private slots:
    void opensBoundToTheFileAsOpenDoes()
    {
        MainFixture m;
        writeBytes(m.dir.file("tea.txt"), kTea);
        TMDIChild* w = m.form->documents().openPath(m.dir.file("tea.txt"));
        QVERIFY(w);
        QCOMPARE(m.active(), w);
        QCOMPARE(w->caption(), QStringLiteral("Tea"));
        QCOMPARE(w->Tag, 1);
        QCOMPARE(w->Label6, m.dir.file("tea.txt"));
        QCOMPARE(m.fields(w), QStringList({"", "Tea", "Water\r\nMint", "Boil", ""}));
        QCOMPARE(m.copies(w), m.fields(w));
        QCOMPARE(m.dialogs.shown.size(), 0);
        // Without being asked, a second opening makes a second window, as Open does.
        TMDIChild* again = m.form->documents().openPath(m.dir.file("tea.txt"));
        QVERIFY(again && again != w);
        QCOMPARE(m.windows(), 2);
    }

    void anOpenFileIsBroughtToTheFront()
    {
        MainFixture m;
        writeBytes(m.dir.file("tea.txt"), kTea);
        writeBytes(m.dir.file("soup.txt"), kSoup);
        QVERIFY(QFile::link(m.dir.file("tea.txt"), m.dir.file("link to tea")));
        recipe::Documents& docs = m.form->documents();
        TMDIChild* tea = docs.openPath(m.dir.file("tea.txt"), IfOpen::BringToFront);
        TMDIChild* soup = docs.openPath(m.dir.file("soup.txt"), IfOpen::BringToFront);
        QCOMPARE(m.active(), soup);
        tea->Memo2->setPlainText(QStringLiteral("Boil, then steep")); // unsaved edits stay

        // The same file by its own name, by a relative name and through a link.
        QDir::setCurrent(m.dir.path());
        for (const QString& name :
             {m.dir.file("tea.txt"), QStringLiteral("./tea.txt"), m.dir.file("link to tea")}) {
            docs.bringToFront(soup);
            QCOMPARE(docs.openPath(name, IfOpen::BringToFront), tea);
            QCOMPARE(m.active(), tea);
            QCOMPARE(m.windows(), 2);
        }
        QCOMPARE(tea->Memo2->text(), QStringLiteral("Boil, then steep"));

        // A minimised window comes back.
        tea->frame()->showMinimized();
        docs.bringToFront(soup);
        QCOMPARE(docs.openPath(m.dir.file("tea.txt"), IfOpen::BringToFront), tea);
        QVERIFY(!tea->frame()->isMinimized());
        QCOMPARE(m.dialogs.shown.size(), 0);
    }

    // The boxes of Open, and nothing left behind where Open leaves nothing.
    void failuresShowOpensBoxes()
    {
        MainFixture m;
        recipe::Documents& docs = m.form->documents();
        writeBytes(m.dir.file("plain.txt"), "just text");
        m.dialogs.answer(platform::Answer::Ok);
        QVERIFY(!docs.openPath(m.dir.file("plain.txt"), IfOpen::BringToFront));
        QCOMPARE(m.windows(), 0);
        QCOMPARE(m.dialogs.messages(), QStringList({kInvalid}));

        m.dialogs.clear();
        m.dialogs.answer(platform::Answer::Abort);
        TMDIChild* unread = docs.openPath(m.dir.file("gone.txt"), IfOpen::BringToFront);
        QCOMPARE(m.dialogs.messages(), QStringList({kCannotRead}));
        QVERIFY(unread);
        QCOMPARE(unread->Tag, 0); // not bound, so never taken for that file later
        QCOMPARE(m.windows(), 1);

        writeBytes(m.dir.file("tea.txt"), kTea);
        for (int i = 0; i < 9; ++i)
            m.trigger("FileNewItem");
        m.dialogs.clear();
        m.dialogs.answer(platform::Answer::Ok);
        QVERIFY(!docs.openPath(m.dir.file("tea.txt"), IfOpen::BringToFront));
        QCOMPARE(m.dialogs.messages(), QStringList({kTooMany}));
        QCOMPARE(m.windows(), 10);
        QCOMPARE(m.dialogs.unexpected, QStringList());
        QCOMPARE(m.dialogs.pending(), 0);
    }
};

QTEST_MAIN(TestOpenPath)
#include "test_openpath.moc"
