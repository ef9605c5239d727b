/*
 * Gives tests a private environment and real file system faults, and drives widgets as a user
 * would. The directory classes make their change in the constructor and undo it in the destructor,
 * so they belong on the stack around the code under test. They alter state of the whole process,
 * such as the current directory, environment variables, mounts and the file size limit. Root gets
 * mounts where a plain user gets permission bits or a limit.
 */
#include "TestEnv.h"

#include "platform/DesktopEntry.h"
#include "platform/ProgramDir.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

TestProgramDir::TestProgramDir()
{
    platform::setProgramDirForTesting(dir_.path());
    platform::setApplicationsDirForTesting(apps_.path());
    // The user's cache (the recipe book's index) is the test's own too.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache_.path()));
    // And so are the recovery files of its windows.
    qputenv("XDG_STATE_HOME", QFile::encodeName(state_.path()));
    QDir::setCurrent(dir_.path());
}

TestProgramDir::~TestProgramDir()
{
    // Steps out of the directory first: the QTemporaryDir members delete their folders after this
    // body has run, and the process should not be left standing in a deleted one.
    QDir::setCurrent(QDir::tempPath());
    platform::setProgramDirForTesting({});
    qunsetenv("XDG_CACHE_HOME");
    qunsetenv("XDG_STATE_HOME");
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    // The marker text makes a missing file differ from an empty one when a test compares contents.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return f.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // qFatal ends the test program, as a test without its input file would fail for a misleading
    // reason.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
}

bool runningAsRoot()
{
    // The effective uid counts, so this turns false while AsNobody has switched the user.
    return ::geteuid() == 0;
}

ReadOnlyDir::ReadOnlyDir(const QString& path, const std::function<void()>& fill) : path_(path)
{
    QDir().mkpath(path);
    const QByteArray p = QFile::encodeName(path);
    if (runningAsRoot()) {
        if (::mount("tmpfs", p.constData(), "tmpfs", 0, "size=1m") != 0) {
            why_ = QStringLiteral("cannot mount a tmpfs as root here");
            return;
        }
        // Set before the remount, so the destructor unmounts the tmpfs even if making it read-only
        // fails.
        mounted_ = true;
        if (fill)
            fill();
        // `fill` has to run before this point; afterwards nobody can write here, root included.
        if (::mount("tmpfs", p.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=1m") != 0) {
            why_ = QStringLiteral("cannot make the tmpfs read-only");
            return;
        }
    } else {
        if (fill)
            fill();
        ::chmod(p.constData(), 0555);
    }
    ok_ = true;
}

ReadOnlyDir::~ReadOnlyDir()
{
    const QByteArray p = QFile::encodeName(path_);
    if (mounted_)
        ::umount2(p.constData(), MNT_DETACH);
    else
        ::chmod(p.constData(), 0755);
}

// Root whose mount fails falls through to the size limit as well. That limit applies to each file
// the process writes, wherever it lies, not to the folder's total. SIGXFSZ is ignored because its
// default action would kill the process before write() could report EFBIG.
FullDir::FullDir(const QString& path, qint64 bytes) : path_(path)
{
    QDir().mkpath(path);
    const QByteArray p = QFile::encodeName(path);
    if (runningAsRoot()) {
        const QByteArray options = "size=" + QByteArray::number(bytes);
        if (::mount("tmpfs", p.constData(), "tmpfs", 0, options.constData()) == 0) {
            mounted_ = true;
            ok_ = true;
            return;
        }
    }
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit lim{};
    ::getrlimit(RLIMIT_FSIZE, &lim);
    // An unlimited value, all bits set, becomes -1 here and turns back into the same value when
    // the destructor casts it.
    oldLimit_ = (long long)lim.rlim_cur;
    // Only the soft limit is lowered; an unprivileged process could not raise the hard one again.
    lim.rlim_cur = rlim_t(bytes);
    if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) {
        why_ = QStringLiteral("cannot set a file size limit");
        return;
    }
    limited_ = true;
    ok_ = true;
}

FullDir::~FullDir()
{
    if (mounted_)
        ::umount2(QFile::encodeName(path_).constData(), MNT_DETACH);
    if (limited_) {
        rlimit lim{};
        ::getrlimit(RLIMIT_FSIZE, &lim);
        lim.rlim_cur = rlim_t(oldLimit_);
        ::setrlimit(RLIMIT_FSIZE, &lim);
    }
}

// Returns at once, so call it before the code that opens the dialog and blocks; the timer then
// fires inside the dialog's own event loop.
void whenModal(std::function<void(QWidget*)> action, int timeoutMs)
{
    auto* timer = new QTimer(qApp);
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, action, timeoutMs] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            // Stopped before `action` runs: an action that spins an event loop would otherwise let
            // the timer fire again and use the deleted clock. deleteLater() keeps the timer, and
            // this lambda with it, alive until the call is over.
            timer->stop();
            timer->deleteLater();
            delete clock;
            action(modal);
        } else if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            qWarning("whenModal: no modal widget appeared");
        }
    });
    timer->start(20);
}

void paintAWindow()
{
    QWidget window;
    auto* bar = new QProgressBar(&window); // a fill tall enough for every thread the pool has
    // Half of the default range 0 to 100, so there is a filled part to paint.
    bar->setValue(50);
    bar->resize(600, 1200);
    window.resize(600, 1200);
    window.show();
    if (QTest::qWaitForWindowExposed(&window))
        QApplication::processEvents();
}

void typeText(QWidget* widget, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character beyond U+FFFF comes as one key press, both its halves together.
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString key = text.mid(i, n);
        // Skips the second half of a pair. For a letter, a pair and a letter, size 4, `i` starts
        // at 0, 1 and 3: three key presses. A high surrogate at the very end goes alone.
        i += n - 1;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, key);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, key);
        QApplication::sendEvent(widget, &release);
    }
}
