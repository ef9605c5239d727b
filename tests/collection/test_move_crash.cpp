// A move from one file system to another killed at each of its system calls, and failing at each
// in turn: every time at least one whole copy of the recipe is left, and never a part of one
// under a recipe's name.
//
// move_helper moves a recipe with the collection's Move command. A first run under strace lists
// the system calls of the move (between its two markers); then, for each of them, the helper
// runs again with strace killing it (SIGKILL) at that very call, or making that call fail.

#include "Strace.h"
#include "TestEnv.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/mount.h>

namespace {

// Larger than one read of the copy, so that it takes several.
QByteArray recipeBytes()
{
    QByteArray bytes("\0\0Tea\0\0", 7);
    for (int i = 0; i < 9000; ++i)
        bytes += "Water, mint. ";
    return bytes + QByteArray("\0\0Boil\0\0\0\0", 10);
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestMoveCrash : public QObject
{
    Q_OBJECT

    QString strace_;
    QTemporaryDir work_;
    bool mounted_ = false;
    QList<Call> calls_;
    const QByteArray bytes_ = recipeBytes();

    QString source() const { return work_.path() + "/program"; }
    QString target() const { return work_.path() + "/other"; }

    void reset()
    {
        for (const QString& name : entries(target()))
            QFile::remove(target() + "/" + name);
        QDir(source()).removeRecursively();
        QDir().mkpath(source());
        writeBytes(source() + "/Tea.txt", bytes_);
    }

    StraceRun run(const QStringList& inject)
    {
        return runUnderStrace(strace_, work_.path() + "/trace.log", inject,
                              QStringLiteral(MOVE_HELPER), {source() + "/Tea.txt", target()});
    }

    // What the user finds: the recipe whole in one place or both, and nothing else.
    // Returns where it is whole: "source", "target" or "both".
    QString check(const QString& what, const StraceRun& r)
    {
        const bool atSource = QFile::exists(source() + "/Tea.txt");
        const bool atTarget = QFile::exists(target() + "/Tea.txt");
        if (atSource && readBytes(source() + "/Tea.txt") != bytes_)
            return what + ": the source is not whole";
        if (atTarget && readBytes(target() + "/Tea.txt") != bytes_)
            return what + ": the copy is not whole";
        if (!atSource && !atTarget)
            return what + ": no copy is left\n" + r.log.right(2000);
        const QStringList there = entries(target());
        if (there != QStringList() && there != QStringList{"Tea.txt"})
            return what + ": the other file system holds " + there.join(' ');
        if (entries(source()) != QStringList() && entries(source()) != QStringList{"Tea.txt"})
            return what + ": the category holds " + entries(source()).join(' ');
        return {};
    }

private slots:
    void initTestCase()
    {
        const StraceTool strace = findStrace();
        if (strace.path.isEmpty())
            QSKIP(qPrintable(strace.whyNot));
        strace_ = strace.path;
        QVERIFY(work_.isValid());
        QDir().mkpath(target());
        mounted_ = ::mount("tmpfs", QFile::encodeName(target()).constData(), "tmpfs", 0,
                           "size=4m,mode=0755") == 0;
        if (!mounted_)
            QSKIP(qPrintable(QStringLiteral("cannot mount a tmpfs of the test's own for the "
                                            "other file system (that needs root): %1")
                                 .arg(QString::fromLocal8Bit(::strerror(errno)))));
        reset();
        const StraceRun dry = run({});
        if (!dry.log.contains(QLatin1String("/mjl-move-begin")))
            QSKIP(qPrintable("strace cannot trace here:\n" + dry.log.left(500)));
        QCOMPARE(dry.output, QStringLiteral("Moved 1 recipe to other."));
        QCOMPARE(entries(source()), QStringList());
        QCOMPARE(readBytes(target() + "/Tea.txt"), bytes_);
        calls_ = callsBetween(dry.log, QStringLiteral("/mjl-move-begin"),
                              QStringLiteral("/mjl-move-end"));
        const QStringList names = namesOf(calls_);
        // The copy is written, put on disk, linked under its name, and only then is the source
        // removed.
        const QString order = names.join(' ');
        QVERIFY2(names.contains("write") && names.contains("linkat") && names.contains("unlink"),
                 qPrintable(order));
        QVERIFY2(names.indexOf("fsync") < names.indexOf("linkat") &&
                     names.indexOf("linkat") < names.indexOf("unlink"),
                 qPrintable(order));
        qInfo("the move makes %d system calls: %s", int(calls_.size()) - 1, qPrintable(order));
    }

    void cleanupTestCase()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(target()).constData(), MNT_DETACH);
    }

    void killedAtEachSystemCall()
    {
        int whole = 0;
        bool moved = false;
        for (const Call& c : calls_) {
            reset();
            const QString what = QStringLiteral("killed at %1 #%2").arg(c.name).arg(c.nth);
            const StraceRun r =
                run({QStringLiteral("inject=%1:signal=SIGKILL:when=%2").arg(c.name).arg(c.nth)});
            QVERIFY2(r.killed,
                     qPrintable(what + ": the helper was not killed\n" + r.log.right(2000)));
            const QString fault = check(what, r);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
            ++whole;
            // Once the source is gone it stays gone: the move has happened.
            const bool done = !QFile::exists(source() + "/Tea.txt");
            QVERIFY2(!moved || done, qPrintable(what + ": the source came back"));
            moved = moved || done;
        }
        QVERIFY(moved);
        qInfo("%d of %d kills left at least one whole copy", whole, int(calls_.size()));
    }

    // The process lives on: the recipe is in one place, whole, and a move that did not happen
    // says so in a box naming the file.
    void eachSystemCallFailing()
    {
        for (const Call& c : calls_) {
            reset();
            const QString what = QStringLiteral("%1 #%2 failing").arg(c.name).arg(c.nth);
            const StraceRun r =
                run({QStringLiteral("inject=%1:error=EIO:when=%2").arg(c.name).arg(c.nth)});
            QVERIFY2(r.log.contains(QLatin1String("/mjl-move-end")),
                     qPrintable(what + ": the helper did not finish\n" + r.log.right(2000)));
            const QString fault = check(what, r);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
            const bool atSource = QFile::exists(source() + "/Tea.txt");
            const bool atTarget = QFile::exists(target() + "/Tea.txt");
            QVERIFY2(atSource != atTarget, qPrintable(what + ": two copies left"));
            if (atSource)
                QVERIFY2(r.output.startsWith("Error: \"" + source() +
                                             "/Tea.txt\" could not be "
                                             "moved to other: "),
                         qPrintable(what + ": " + r.output));
            else
                QVERIFY2(r.output == QLatin1String("Moved 1 recipe to other."),
                         qPrintable(what + ": " + r.output));
        }
    }
};

QTEST_GUILESS_MAIN(TestMoveCrash)
#include "test_move_crash.moc"
