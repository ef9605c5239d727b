// A recovery write killed at each of its system calls in turn (what a power cut or a kill leaves),
// and one whose system calls fail one at a time: a later start always finds the recipe whole,
// the older text or the newer one, never a torn file, and nothing else left behind.
//
// recovery_helper writes an older recovery file and then, between two markers, the newer one over
// it. A first run under strace lists the system calls of that write; then, for each of them, the
// helper runs again with strace killing it (SIGKILL) at that very call, or making it fail.

#include "Strace.h"
#include "TestEnv.h"

#include "recovery/Folder.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kOld = QStringLiteral("Boil");
const QString kNew = QStringLiteral("Boil, then steep for five minutes.");

} // namespace

class TestRecoveryCrash : public QObject
{
    Q_OBJECT

    QString strace_;
    QTemporaryDir work_;
    QList<Call> calls_;

    QString folder() const { return work_.path() + "/recovery"; }

    StraceRun run(const QStringList& inject)
    {
        QDir(folder()).removeRecursively();
        return runUnderStrace(strace_, work_.path() + "/trace.log", inject,
                              QStringLiteral(RECOVERY_HELPER), {folder()});
    }

    // What the next start offers: exactly one recipe, whole, with the older or the newer
    // directions (which it returns); and once it has looked, nothing but that file and the lock
    // files is left.
    QString offered(const StraceRun& r, const QString& what)
    {
        const QString log = "\n" + r.log.right(2000);
        for (const QString& name : QDir(folder()).entryList({"*.recovery"}, QDir::Files)) {
            recovery::ReadOutcome outcome;
            const bool whole =
                recovery::decodeRecord(readBytes(folder() + "/" + name), outcome).has_value();
            if (!whole)
                qWarning("%s: %s is torn%s", qPrintable(what), qPrintable(name), qPrintable(log));
            if (!whole)
                return {};
        }
        recovery::Folder start(folder());
        const QList<recovery::LeftOver> left = start.takeLeftOvers();
        if (left.size() != 1) {
            qWarning("%s: %d recipes offered%s", qPrintable(what), int(left.size()),
                     qPrintable(log));
            return {};
        }
        const QString directions = left.first().record.fields.directions;
        if (left.first().record.fields.name != QLatin1String("Tea") ||
            (directions != kOld && directions != kNew))
            return {};
        const QStringList rest =
            QDir(folder()).entryList({"*"}, QDir::Files | QDir::Hidden, QDir::Name);
        for (const QString& name : rest) {
            if (!name.endsWith(QLatin1String(".lock")) &&
                !name.endsWith(QLatin1String(".recovery"))) {
                qWarning("%s: left %s", qPrintable(what), qPrintable(name));
                return {};
            }
        }
        start.release();
        return directions;
    }

private slots:
    void initTestCase()
    {
        const StraceTool strace = findStrace();
        if (strace.path.isEmpty())
            QSKIP(qPrintable(strace.whyNot));
        strace_ = strace.path;
        QVERIFY(work_.isValid());
        const StraceRun dry = run({});
        if (!dry.log.contains(QLatin1String("/mjl-recovery-begin")))
            QSKIP(qPrintable("strace cannot trace here:\n" + dry.log.left(500)));
        QCOMPARE(dry.output, QString());
        QCOMPARE(offered(dry, "untouched"), kNew);
        calls_ = callsBetween(dry.log, QStringLiteral("/mjl-recovery-begin"),
                              QStringLiteral("/mjl-recovery-end"));
        const QStringList names = namesOf(calls_);
        // The write makes its temporary, fills it, syncs it, puts it in place and then puts the
        // folder on disk, so that the rename survives a power cut.
        QVERIFY2(names.contains(QLatin1String("write")) &&
                     names.indexOf(QLatin1String("fsync")) < names.indexOf(QLatin1String("rename")),
                 qPrintable(names.join(QLatin1Char(' '))));
        QVERIFY2(names.lastIndexOf(QLatin1String("fsync")) > names.indexOf(QLatin1String("rename")),
                 qPrintable(names.join(QLatin1Char(' '))));
        qInfo("the write makes %d system calls: %s", int(calls_.size()) - 1,
              qPrintable(names.join(QLatin1Char(' '))));
    }

    // Killed at each call, and at the first call after the write: the older text up to the
    // rename, the newer one from it on.
    void killedAtEachSystemCall()
    {
        bool renamed = false;
        for (const Call& c : calls_) {
            const QString what = QStringLiteral("killed at %1 #%2").arg(c.name).arg(c.nth);
            const StraceRun r =
                run({QStringLiteral("inject=%1:signal=SIGKILL:when=%2").arg(c.name).arg(c.nth)});
            QVERIFY2(r.killed,
                     qPrintable(what + ": the helper was not killed\n" + r.log.right(2000)));
            QVERIFY2(r.log.contains(QLatin1String("/mjl-recovery-begin")),
                     qPrintable(what + ": killed before the write began"));
            const QString found = offered(r, what);
            QVERIFY2(!found.isEmpty(), qPrintable(what));
            QVERIFY2(!renamed || found == kNew, qPrintable(what + ": the older text came back"));
            renamed = renamed || found == kNew;
        }
        QVERIFY(renamed);
    }

    // Each call failing in turn (EIO): the recipe is whole, older or newer, and a write that did
    // not happen said so.
    void eachSystemCallFailing()
    {
        for (const Call& c : calls_) {
            const QString what = QStringLiteral("%1 #%2 failing").arg(c.name).arg(c.nth);
            const StraceRun r =
                run({QStringLiteral("inject=%1:error=EIO:when=%2").arg(c.name).arg(c.nth)});
            QVERIFY2(!r.killed, qPrintable(what));
            QVERIFY2(r.log.contains(QLatin1String("/mjl-recovery-end")),
                     qPrintable(what + ": the helper did not finish\n" + r.log.right(2000)));
            const QString found = offered(r, what);
            QVERIFY2(!found.isEmpty(), qPrintable(what));
            if (found == kOld)
                QVERIFY2(!r.output.isEmpty(),
                         qPrintable(what + ": not written, and nothing said so"));
            else
                QVERIFY2(r.output.isEmpty(),
                         qPrintable(what + ": written, yet it said " + r.output));
        }
    }
};

QTEST_GUILESS_MAIN(TestRecoveryCrash)
#include "test_recovery_crash.moc"
