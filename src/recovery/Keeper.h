#pragma once
// Keeps what each recipe window with unsaved changes holds in a recovery file of its own, so that
// a program that is killed, or a machine that loses its power, loses nothing the user typed more
// than a moment before.
//
// A window's file is written a moment after the typing pauses, and at most about a second after
// the first change that is not yet in it; at once when a modal dialog comes up (the save question,
// Save As, printing, mail: any of them could stay up for long); and again when the window's file
// changes (Save As, a move, the file gone). It goes when the window has no unsaved changes any
// more (Save, a load) and when the window closes (after "No" to the save question, or a save).
// Writes and removals run in the order asked on a writer thread of their own, so that syncing a
// file to disk never holds up the typing.

#include "recovery/Folder.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QThreadPool>
#include <QTimer>
#include <functional>
#include <optional>

class TMDIChild;

namespace recipe {
class Documents;
}

namespace recovery {

class Keeper : public QObject
{
    Q_OBJECT
public:
    // Follows every recipe window `documents` makes, keeping their files in the folder at
    // `folderPath`.
    Keeper(recipe::Documents& documents, const QString& folderPath, QObject* parent = nullptr);
    // Waits for the writes asked for.
    ~Keeper() override;

    Folder& folder() { return folder_; }

    // Writes at once what each window with unsaved changes holds now.
    void keepNow();

    // Opens the recipe of a left-over recovery file in a new recipe window, changed (its saved
    // copies empty) and bound to its file as it was, so that Save writes it where it belongs; its
    // own recovery file is written, and only then is the left-over one removed. None when no window
    // can be made (ten are open: that box was shown); the left-over file stays then.
    TMDIChild* reopen(const LeftOver& leftOver);

    // Waits until the writes and removals asked for so far are done.
    void waitForWrites();

signals:
    // A recovery file could not be written or removed; the system's text.
    void trouble(const QString& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Kept
    {
        int number = 0;
        qint64 typedAt = 0;
        bool pending = false;
        // What the window's file holds, or will once the writer gets to it; none: no file.
        std::optional<Record> onDisk;
    };

    Record recordOf(TMDIChild* window, qint64 typedAt) const;
    void follow();
    void typed(TMDIChild* window);
    void closed(TMDIChild* window);
    void flush();
    // Brings the window's recovery file in line with the window: written, rewritten or removed.
    void store(TMDIChild* window);
    void run(std::function<void()> job);

    recipe::Documents& documents_;
    Folder folder_;
    QHash<TMDIChild*, Kept> kept_;
    int nextNumber_ = 1;
    QTimer pause_;
    QElapsedTimer waiting_; // since the oldest change not yet written
    QThreadPool writer_;
};

} // namespace recovery
