// A save killed at each of its system calls in turn, and a save whose system calls fail one at a
// time: the recipe file is always exactly the old one or exactly the new one.
//
// save_helper saves a recipe through the main window's Save command. A first run under strace
// lists the system calls of the save (between its two markers); then, for each of them, the
// helper runs again with strace killing it (SIGKILL) at that very call, or making that call fail.

#include "Strace.h"
#include "TestEnv.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QByteArray kOld("\0\0Tea\0\0Water\r\nMint\0\0Boil\0\0\0\0", 28);
const QByteArray kNew("\0\0Tea\0\0Water\r\nMint\0\0Boil, then steep for five minutes.\0\0\0\0", 58);
const QString kTemporary = QStringLiteral("^\\.tea\\.txt\\.[A-Za-z0-9]{1,8}$");

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace

class TestCrashConsistency : public QObject
{
    Q_OBJECT

    QString strace_;
    QTemporaryDir work_;
    QList<Call> calls_;

    QString folder() const { return work_.path() + "/recipes"; }
    QString recipe() const { return folder() + "/tea.txt"; }
    QString programDir() const { return work_.path() + "/program"; }

    // A fresh folder holding the old recipe.
    void reset()
    {
        QDir(folder()).removeRecursively();
        QDir(programDir()).removeRecursively();
        QDir().mkpath(folder());
        QDir().mkpath(programDir());
        writeBytes(recipe(), kOld);
    }

    StraceRun run(const QStringList& inject)
    {
        return runUnderStrace(strace_, work_.path() + "/trace.log", inject,
                              QStringLiteral(SAVE_HELPER), {recipe(), programDir()});
    }

    static QList<Call> callsOfTheSave(const QString& log)
    {
        return callsBetween(log, QStringLiteral("/mjl-save-begin"),
                            QStringLiteral("/mjl-save-end"));
    }

    // What the user may find after the run, whatever happened to the process.
    void checkTheFolder(const StraceRun& r, const QString& what, bool mayLeaveTemporary,
                        int& temporaries)
    {
        const QByteArray now = readBytes(recipe());
        QVERIFY2(now == kOld || now == kNew,
                 qPrintable(what + ": the recipe holds " + QString::fromLatin1(now.toHex())));
        const QRegularExpression temporary(kTemporary);
        for (const QString& name : entries(folder())) {
            if (name == QLatin1String("tea.txt"))
                continue;
            QVERIFY2(mayLeaveTemporary && temporary.match(name).hasMatch(),
                     qPrintable(what + ": left " + name + "\n" + r.log.right(2000)));
            // What is left is the save's own temporary, holding part of the new recipe.
            QVERIFY2(kNew.startsWith(readBytes(folder() + "/" + name)), qPrintable(what));
            ++temporaries;
        }
    }

private slots:
    void initTestCase()
    {
        const StraceTool strace = findStrace();
        if (strace.path.isEmpty())
            QSKIP(qPrintable(strace.whyNot));
        strace_ = strace.path;
        QVERIFY(work_.isValid());
        reset();
        const StraceRun dry = run({});
        if (!dry.log.contains(QLatin1String("/mjl-save-begin")))
            QSKIP(qPrintable("strace cannot trace here:\n" + dry.log.left(500)));
        QCOMPARE(dry.output, QString());
        QCOMPARE(readBytes(recipe()), kNew);
        calls_ = callsOfTheSave(dry.log);
        QVERIFY(!calls_.isEmpty());
        const QStringList names = namesOf(calls_);
        // The save creates its temporary, writes it, puts it in place and then puts the folder
        // on disk, so that the rename survives a power cut.
        QVERIFY2(names.contains(QLatin1String("write")) && names.contains(QLatin1String("rename")),
                 qPrintable(names.join(QLatin1Char(' '))));
        QVERIFY2(names.lastIndexOf(QLatin1String("fsync")) > names.indexOf(QLatin1String("rename")),
                 qPrintable(names.join(QLatin1Char(' '))));
        qInfo("the save makes %d system calls: %s", int(calls_.size()) - 1,
              qPrintable(names.join(QLatin1Char(' '))));
    }

    // Killed at each call, and at the first call after the save: the file is exactly the old one
    // up to the rename and the new one after it. The temporary has no name until just before the
    // rename, so only a kill at the rename itself can leave it behind (nothing runs in a killed
    // process to remove it); the test checks that it is then the only thing left, and that it
    // holds the new recipe.
    void killedAtEachSystemCall()
    {
        int temporaries = 0;
        int killedWithTemporary = 0;
        bool renamed = false;
        for (const Call& c : calls_) {
            reset();
            const QString what = QStringLiteral("killed at %1 #%2").arg(c.name).arg(c.nth);
            const StraceRun r =
                run({QStringLiteral("inject=%1:signal=SIGKILL:when=%2").arg(c.name).arg(c.nth)});
            QVERIFY2(r.killed,
                     qPrintable(what + ": the helper was not killed\n" + r.log.right(2000)));
            QVERIFY2(r.log.contains(QLatin1String("/mjl-save-begin")),
                     qPrintable(what + ": killed before the save began"));
            const int before = temporaries;
            checkTheFolder(r, what, c.name == QLatin1String("rename"), temporaries);
            if (temporaries > before) {
                ++killedWithTemporary;
                qInfo("%s left the save's temporary file", qPrintable(what));
            }
            // Once the new file is in place it stays there.
            const bool isNew = readBytes(recipe()) == kNew;
            QVERIFY2(!renamed || isNew, qPrintable(what + ": the old file came back"));
            renamed = renamed || isNew;
        }
        // Killed right after the save, the new file is in place.
        QVERIFY(renamed);
        QCOMPARE(readBytes(recipe()), kNew);
        qInfo("%d of %d kills left the save's temporary file behind", killedWithTemporary,
              int(calls_.size()));
    }

    // Each call failing in turn (EIO): the process lives on to clean up, so the file is old or
    // new, nothing else is left, and a save that did not happen says so in a box.
    void eachSystemCallFailing()
    {
        for (const Call& c : calls_) {
            reset();
            const QString what = QStringLiteral("%1 #%2 failing").arg(c.name).arg(c.nth);
            const StraceRun r =
                run({QStringLiteral("inject=%1:error=EIO:when=%2").arg(c.name).arg(c.nth)});
            QVERIFY2(!r.killed, qPrintable(what));
            QVERIFY2(r.log.contains(QLatin1String("/mjl-save-end")),
                     qPrintable(what + ": the helper did not finish\n" + r.log.right(2000)));
            int temporaries = 0;
            checkTheFolder(r, what, false, temporaries);
            if (readBytes(recipe()) == kOld)
                QVERIFY2(!r.output.isEmpty(), qPrintable(what + ": not saved, and no box said so"));
            else
                QVERIFY2(r.output.isEmpty(),
                         qPrintable(what + ": saved, yet a box said " + r.output));
        }
    }
};

QTEST_GUILESS_MAIN(TestCrashConsistency)
#include "test_crash_consistency.moc"
