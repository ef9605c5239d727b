#pragma once
// One running program per user. The first start listens on a local socket in a folder only its
// user may enter; a later start of the same user hands the files of its command line to it and
// ends, and the running program opens them. The folder is $XDG_RUNTIME_DIR, or a folder of the
// user's own under /tmp; either is used only when it is a real folder (not a link) that belongs
// to the user and that no one else may enter, and each side checks that the other end of the
// socket is the same user.

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

namespace platform {

// The socket of this user's running program; empty when there is no safe place for it (then
// every start runs on its own).
QString instanceSocketPath();

// Held from before a start looks for a running program until it listens itself, so two starts at
// once cannot both miss each other.
class InstanceLock
{
public:
    explicit InstanceLock(const QString& socketPath);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

private:
    int fd_ = -1;
};

// Hands `files` (absolute paths) to the program listening at `socketPath` and waits until it has
// taken them; false when none listens or it did not answer, and the caller then starts as usual.
// Needs no application object.
bool handOver(const QString& socketPath, const QStringList& files);

// The running program's side.
class InstanceServer : public QObject
{
    Q_OBJECT
public:
    explicit InstanceServer(QObject* parent = nullptr);
    // Listens at `socketPath`, replacing a socket left behind by a program that is gone (the
    // caller holds the InstanceLock and has found no one listening there).
    bool listen(const QString& socketPath);

signals:
    // A later start handed these files over (possibly none: it was started with no file).
    void filesHandedOver(const QStringList& files);

private:
    void accept();

    QLocalServer* server_;
};

} // namespace platform
