#pragma once
// The commands that keep the recipe files in order: move to a category, rename, duplicate, move
// to the trash, and Undo of the last of them. Each acts on every file it is given; a file that
// fails gets a box naming it and the system's reason, and the others go on. Each returns the
// line that tells the user what was done.
//
// Windows that show a recipe follow its file through the signals: `moved` for a file now at
// another path, `removed` for one that is gone (to the trash or for good), `renamedInside` for
// one whose recipe has a new name, `putInPlace` for a file put under a name again (a version
// kept under its file's name, a file back from the trash).

#include "collection/Journal.h"

#include <QObject>
#include <QStringList>

namespace platform {
class Dialogs;
}

namespace collection {

class Places;

class Collection : public QObject
{
    Q_OBJECT
public:
    explicit Collection(platform::Dialogs& dialogs, QObject* parent = nullptr);

    // Moves the files into `folder`, named `folderName` in what the user is told.
    QString move(const QStringList& paths, const QString& folder, const QString& folderName);
    // Gives the file the name `newName` in its folder (the next free one when it is taken), and
    // with `alsoRecipeName` the recipe inside the same name without ".txt".
    QString rename(const QString& path, const QString& newName, bool alsoRecipeName = false);
    // A copy of each file beside it, under the next free name.
    QString duplicate(const QStringList& paths);
    // Each file to the desktop's trash; where none can be had, deleted for good once the user
    // agrees.
    QString trash(const QStringList& paths);
    // Of a recipe's file `original` and a conflict copy beside it, keeps one under the name of
    // `original` (the copy when `keepCopy`) and puts the other in the trash; one command for
    // Undo. Nothing is changed when the other cannot go to the trash.
    QString keepOne(const QString& original, const QString& copy, bool keepCopy);
    // Reverses the newest command not yet undone.
    QString undo();
    bool canUndo() const { return !journal_.empty(); }

    platform::Dialogs& dialogs() const { return dialogs_; }

    // The places beyond the program directory that the book covers (none until set). Files
    // remembered there follow what the commands do to them.
    void setPlaces(Places* places);
    Places* places() const { return places_; }

    // The text of a file name the user may not give.
    static QString refusedNameText(const QString& name);

signals:
    void moved(const QString& from, const QString& to);
    void removed(const QString& path);
    // The recipe in the file at `path` was given the name `name`.
    void renamedInside(const QString& path, const QString& name);
    // A file was put at `path`: the version of a recipe kept under its file's name, or a file
    // back from the trash.
    void putInPlace(const QString& path);

private:
    void failed(const QString& path, const QString& what, int error);
    // `tell`: whether `removed` says that the file is gone (not when another version takes its
    // name at once).
    bool trashOne(const QString& path, Step* step, int* deleted, bool tell = true);
    // Undoes a KeepOne: how many of its files could not be put back.
    int undoKeepOne(const Entry& entry);
    // Whether the file is listed among the recipes kept anywhere; it is listed again when it
    // comes back there.
    bool listed(const QString& path) const;
    void listAgain(const Step& step, const QString& path);

    platform::Dialogs& dialogs_;
    Journal journal_;
    Places* places_ = nullptr;
};

} // namespace collection
