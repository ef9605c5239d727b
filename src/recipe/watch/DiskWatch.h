#pragma once
// Recipe windows follow what other programs do to their files. Every file a window is bound to,
// and its folder, is watched; a moment after the file system reports a change there (so that a
// program's write, or its rename of a new copy into place, is complete), each window's file is
// looked at against what the window last read or wrote (a file gone from its name is waited for
// a moment longer, in case it comes back):
// - other bytes, and the window holds nothing unsaved: it shows the file as it is now;
// - other bytes, and the window holds changes: it keeps them and says so once, in a bar with
//   "Reload" and "Keep mine";
// - the file renamed within its folder: the window edits it under its new name;
// - the file gone: the window keeps its text as an unsaved recipe;
// - a touch, new rights, the same bytes put in its place: nothing changes.
// Each is told in the main window's status bar. Save asks before it writes over a file that
// another program changed (see Documents::SaveChanges).

#include "recipe/watch/DiskStamp.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <optional>

class TMDIChild;

namespace recipe {
class Documents;
}

namespace recipe::watch {

class ChangedBar;

class DiskWatch : public QObject
{
    Q_OBJECT
public:
    explicit DiskWatch(Documents& documents);

    // The window's file as the window just read or wrote it: what later changes are judged
    // against. The bar, if shown, goes.
    void remember(TMDIChild* window, const DiskStamp& stamp);
    // The window shows that file no more (it closed, or its file is gone).
    void forget(TMDIChild* window);
    // What the window knows of its file as it last read or wrote it; none when it never did.
    std::optional<DiskStamp> known(TMDIChild* window) const;
    // The files the windows are bound to are watched, under the names they have now.
    void rewatch();
    // Looks at the window's file now, as after a change the file system reported: one of the
    // program's own commands put another file under its name.
    void lookNow(TMDIChild* window);

    // Whether the window's file was changed by another program since the window read or wrote
    // it, looked at now; a file renamed meanwhile is followed first. A window bound to a file
    // it never read (a recovered recipe) counts as changed whenever a file is there.
    bool changedOnDisk(TMDIChild* window);

signals:
    // What the main window's status bar says.
    void told(const QString& message);
    // Every window's file has been looked at, after a change the file system reported.
    void looked();
    // A window's file has gone from its name: it is looked at again in a moment before the
    // window takes it as moved or gone.
    void lookingAgain();

private:
    struct Watched
    {
        std::optional<DiskStamp> stamp;
        bool told = false; // the user has heard of the change on disk
        QPointer<ChangedBar> bar;
    };

    // Looks at every window's file; a file gone from its name is believed only when `sure`.
    void lookAll(bool sure);
    // False when the file is gone from its name and this look is not sure.
    bool check(TMDIChild* window, bool sure, bool afterMove = false);
    void changedElsewhere(TMDIChild* window);
    void reload(TMDIChild* window);
    void showBar(TMDIChild* window, Watched& state);
    void hideBar(Watched& state);

    Documents& documents_;
    QFileSystemWatcher files_;
    QTimer settle_;
    QTimer confirm_;
    QHash<TMDIChild*, Watched> windows_;
};

} // namespace recipe::watch
