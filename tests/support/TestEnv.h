#pragma once
// What every test needs around the program: a program directory of its own, files read and
// written byte for byte, and real faults (a read-only folder, a full device) that hold both for
// a plain user and for root, who ignores permission bits.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

// A fresh program directory, a fresh applications folder for the desktop entry, a fresh cache
// folder ($XDG_CACHE_HOME) and a fresh state folder ($XDG_STATE_HOME, where recovery files go),
// all temporary; the process's current directory starts there.
class TestProgramDir
{
public:
    TestProgramDir();
    ~TestProgramDir();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.path() + QLatin1Char('/') + name; }
    QString applications() const { return apps_.path(); }
    QString cache() const { return cache_.path(); }
    QString state() const { return state_.path(); }

private:
    QTemporaryDir dir_;
    QTemporaryDir apps_;
    QTemporaryDir cache_;
    QTemporaryDir state_;
};

QByteArray readBytes(const QString& path);
void writeBytes(const QString& path, const QByteArray& bytes);
bool runningAsRoot();

// A folder where nothing can be created or changed. As root: a read-only tmpfs mounted there
// (filled first by `fill`); otherwise: permission bits. ok() is false (with why()) when
// neither works here.
class ReadOnlyDir
{
public:
    explicit ReadOnlyDir(const QString& path, const std::function<void()>& fill = {});
    ~ReadOnlyDir();
    bool ok() const { return ok_; }
    QString why() const { return why_; }

private:
    QString path_;
    bool mounted_ = false;
    bool ok_ = false;
    QString why_;
};

// A folder where writing more than `bytes` fails. As root: a tmpfs of that size (ENOSPC);
// otherwise the process's file size limit (EFBIG) while this object lives.
class FullDir
{
public:
    FullDir(const QString& path, qint64 bytes);
    ~FullDir();
    bool ok() const { return ok_; }
    QString why() const { return why_; }
    // Mounted tmpfs: files may be put there before the limit bites.
    bool mounted() const { return mounted_; }

private:
    QString path_;
    bool mounted_ = false;
    bool limited_ = false;
    bool ok_ = false;
    QString why_;
    long long oldLimit_ = 0;
};

// Runs `action` on the program's active modal widget once one shows up, from the event loop;
// for exercising the real Qt dialogs.
void whenModal(std::function<void(QWidget*)> action, int timeoutMs = 5000);

// Shows and paints a tall window with a progress bar once, as the program's windows are painted
// long before the test's subject runs: painting a progress bar starts the threads that Qt's
// raster engine keeps for its fills (each with descriptors of its own, ended after 30 s idle),
// so that a test counting the process's descriptors around a subject that paints counts only
// the subject's.
void paintAWindow();

// Types `text` into `widget` one key press per character, any character (QTest::keyClicks
// takes only Latin-1 letters it knows keys for); a character beyond U+FFFF is one key press.
void typeText(QWidget* widget, const QString& text);
