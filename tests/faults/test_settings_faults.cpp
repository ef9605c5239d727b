// The view settings file under faults: a folder in its place, no read permission, a huge file,
// very long lines. Start-up never says anything; a pop-up toggle that cannot write the file asks
// Abort or Retry and keeps the toggle applied on screen.

#include "Faults.h"
#include "Fixture.h"

#include <QDir>
#include <QStatusBar>
#include <optional>

namespace {

const QString kCannotWriteIni = QStringLiteral(
    "Error: File could not be written to!  Please make sure you have enough drive space.");

struct State
{
    bool toolbar, hints, statusBar;
    int hideDelay;
    bool operator==(const State&) const = default;
};

State stateOf(TMainForm& f)
{
    const bool toolbar = !f.SpeedPanel->isHidden();
    const bool hints = platform::hints::enabled();
    const bool statusBar = !f.StatusBar->isHidden();
    // The check marks mirror what is shown.
    if (f.item("toolbar")->isChecked() != toolbar || f.item("Hints1")->isChecked() != hints ||
        f.item("StatusBar1")->isChecked() != statusBar)
        return {false, false, false, -1};
    return {toolbar, hints, statusBar, platform::hints::hideDelay()};
}

char* toString(const State& s)
{
    return qstrdup(QStringLiteral("toolbar %1, hints %2, status bar %3, hide after %4 ms")
                       .arg(s.toolbar)
                       .arg(s.hints)
                       .arg(s.statusBar)
                       .arg(s.hideDelay)
                       .toLatin1()
                       .constData());
}

} // namespace

Q_DECLARE_METATYPE(State)

class TestSettingsFaults : public QObject
{
    Q_OBJECT

    enum Fault {
        AFolder,
        Unreadable,
        WriteProtected,
        WriteProtectedForRoot,
        HundredMegabytes,
        LongLines,
        APipe
    };

private slots:
    void initTestCase() { platform::help::install(*qApp); }

    void viewSettingsUnderFaults_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<State>("atStartUp");
        QTest::addColumn<QByteArray>("afterToggle"); // empty: the file cannot be written
        const State initial{true, true, true, 2500};
        QTest::newRow("mjl.ini is a folder") << int(AFolder) << initial << QByteArray();
        QTest::newRow("mjl.ini cannot be read") << int(Unreadable) << initial << QByteArray();
        // A folder the user may write in, and the file in it write-protected: the file stays.
        const State read010{false, true, false, 5000};
        QTest::newRow("mjl.ini write-protected") << int(WriteProtected) << read010 << QByteArray();
        QTest::newRow("mjl.ini without any write bit, for root")
            << int(WriteProtectedForRoot) << read010 << QByteArray();
        // Not read (opening it would wait for a writer forever), so made anew as "111".
        QTest::newRow("mjl.ini is a named pipe") << int(APipe) << initial << QByteArray("011");
        // Only the first three bytes count, however much follows them.
        QTest::newRow("mjl.ini of 100 MB")
            << int(HundredMegabytes) << State{false, true, false, 5000} << QByteArray("110");
        QTest::newRow("mjl.ini of very long lines")
            << int(LongLines) << State{true, false, true, 2500} << QByteArray("001");
    }

    void viewSettingsUnderFaults()
    {
        QFETCH(int, fault);
        QFETCH(State, atStartUp);
        QFETCH(QByteArray, afterToggle);
        QByteArray contents;
        std::optional<AsNobody> nobody;
        MainFixture m([&](TestProgramDir& dir) {
            const QString ini = dir.file("mjl.ini");
            switch (fault) {
            case AFolder:
                QDir().mkdir(ini);
                writeBytes(ini + "/inside", "kept");
                break;
            case Unreadable:
                // Root reads whatever the bits say: the program runs as uid 65534 here, for whom
                // the program directory can be entered but not written, and the file not read.
                contents = "010";
                writeBytes(ini, contents);
                setMode(dir.path(), 0755);
                setMode(ini, 0000);
                nobody.emplace();
                break;
            case WriteProtected:
            case WriteProtectedForRoot:
                contents = "010";
                writeBytes(ini, contents);
                setMode(ini, 0444);
                if (fault == WriteProtected) {
                    // Root writes whatever the bits say: the program runs as uid 65534, whose
                    // program directory and file these are.
                    setOwner(dir.path(), 65534);
                    setOwner(ini, 65534);
                    setMode(dir.path(), 0755);
                    nobody.emplace();
                }
                break;
            case APipe:
                QVERIFY(::mkfifo(QFile::encodeName(ini).constData(), 0644) == 0);
                break;
            case HundredMegabytes:
                contents = "010" + QByteArray(100 << 20, '1');
                writeBytes(ini, contents);
                break;
            case LongLines:
                contents = "10" + QByteArray(4 << 20, '1') + "\r\n" + QByteArray(4 << 20, '0') +
                           "\n" + QByteArray(4 << 20, '1');
                writeBytes(ini, contents);
                break;
            }
        });
        QVERIFY(!nobody || nobody->ok());
        QCOMPARE(m.dialogs.messages(), QStringList()); // start-up says nothing
        QCOMPARE(stateOf(*m.form), atStartUp);

        const QString ini = m.dir.file("mjl.ini");
        if (afterToggle.isEmpty())
            m.dialogs.answer(platform::Answer::Abort);
        m.trigger("toolbar");
        nobody.reset();
        QVERIFY(m.dialogs.unexpected.isEmpty());
        const bool toolbarNow = !atStartUp.toolbar;
        QCOMPARE(!m.form->SpeedPanel->isHidden(), toolbarNow);
        QCOMPARE(m.form->item("toolbar")->isChecked(), toolbarNow);
        if (!afterToggle.isEmpty()) {
            QCOMPARE(m.dialogs.messages(), QStringList());
            QCOMPARE(readBytes(ini), afterToggle);
            return;
        }
        QCOMPARE(m.dialogs.messages(), QStringList({kCannotWriteIni}));
        QCOMPARE(m.dialogs.shown.last().buttons, platform::Buttons::AbortRetry);
        if (fault == AFolder) {
            QVERIFY(QFileInfo(ini).isDir());
            QCOMPARE(readBytes(ini + "/inside"), QByteArray("kept"));
        } else {
            setMode(ini, 0644);
            QCOMPARE(readBytes(ini), contents);
        }
        QCOMPARE(QDir(m.dir.path()).entryList(QDir::Files | QDir::Hidden),
                 fault == AFolder ? QStringList() : QStringList({"mjl.ini"}));
    }
};

QTEST_MAIN(TestSettingsFaults)
#include "test_settings_faults.moc"
