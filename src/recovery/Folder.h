#pragma once
// The recovery folder, $XDG_STATE_HOME/marjolet/recovery (by default ~/.local/state), and this
// running program's place in it.
//
// Each running program is an instance with a name of its own (random), and holds a lock on the
// file "NAME.lock" (flock) for as long as it runs; its recovery files are "NAME-N.recovery", one
// for each recipe window with unsaved changes. A program that ends, however it ends, lets go of
// its lock: files whose instance holds no lock are left over from a program that is gone, and a
// later start offers them. A later start takes the lock of such an instance before it offers its
// files, so two programs never offer the same files, and the files of a program still running
// are never offered at all.
//
// The folder is the user's own (0700, not a link) and the files are 0600; a folder that is not
// is not used.

#include "recovery/Record.h"

#include <QList>
#include <QString>
#include <memory>

namespace recovery {

// $XDG_STATE_HOME/marjolet/recovery when that is an absolute path, else
// ~/.local/state/marjolet/recovery.
QString defaultFolderPath();

// A recovery file left by a program that is gone.
struct LeftOver
{
    QString file; // its full path
    Record record;
};

class Folder
{
public:
    // Makes the folder (and the folders above it) where missing and takes this instance's lock.
    explicit Folder(const QString& path);
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // False when the folder cannot be used: why() says why, in the system's words.
    bool usable() const { return lock_ >= 0; }
    QString why() const { return why_; }
    QString path() const { return path_; }

    // The recovery file of this instance's window number `n`.
    QString fileFor(int n) const;

    // These two may run on any thread. Writing replaces the file atomically and puts it on disk;
    // removing puts the removal on disk. IoError with the system's text when they fail.
    void write(int n, const Record& record) const;
    void remove(int n) const;

    // The files left by programs that are gone, oldest typed first. Their instances' locks are
    // now this program's, until release(). A damaged file among them is removed (it can never
    // be offered); a file of a later version is left alone.
    QList<LeftOver> takeLeftOvers();
    // Removes a file taken by takeLeftOvers().
    void discard(const LeftOver& leftOver);
    // Lets go of the instances taken by takeLeftOvers(); an instance none of whose files is left
    // goes from the folder altogether.
    void release();

private:
    QString path_;
    QString name_; // this instance's
    QString why_;
    int lock_ = -1;
    struct Taken
    {
        QString name;
        int lock;
    };
    QList<Taken> taken_;
};

} // namespace recovery
