#pragma once
// The document commands: New, Open, Close, Save and Save As, the one way recipe windows are made
// (NewRecipeWindow, at most ten), and the recipe file's loading and writing for a window. The
// main window's handlers call these; the close question of a recipe window calls SaveChanges.
//
// Names: the PascalCase routines (NewRecipeWindow, OpenRecipe, SaveChanges, SaveAsChanges,
// WriteRecipe, LoadRecipe, CloseAllWindows) are the program's own document routines under the
// names its forms give them, the names the rest of the program knows them by, like the
// recipe window's Edit1, Label6 and Tag. Every camelCase name here (newUntitled, closeActive,
// openPath, windowFor, bringToFront, active, windows, byActivation, frames) is a helper of ours
// with no such name.

#include "recipe/RecipeFile.h"
#include "recipe/watch/DiskStamp.h"
#include "spelling/Speller.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <optional>

class QMdiArea;
class QMdiSubWindow;
class TMDIChild;

namespace platform {
class Dialogs;
}

namespace recipe {

namespace watch {
class DiskWatch;
}

enum class SaveOutcome { Saved, Cancelled, Failed };
enum class LoadOutcome { Loaded, Aborted, Invalid, Failed };
// What opening a path does when a window already shows that file.
enum class IfOpen { OpenAgain, BringToFront };

inline constexpr int kMaxWindows = 10;

class Documents : public QObject
{
    Q_OBJECT
public:
    Documents(QMdiArea& area, platform::Dialogs& dialogs);

    platform::Dialogs& dialogs() const { return dialogs_; }
    // The spelling every recipe window checks its fields with.
    spelling::Speller& speller() { return speller_; }

    // A new recipe window with that caption, active on return; none when ten are open.
    TMDIChild* NewRecipeWindow(const QString& caption);

    // A new window captioned "Untitled" and the number of open windows plus one.
    void newUntitled();
    // Closes the active window, if there is one; its close question decides the rest.
    void closeActive();
    void OpenRecipe();
    // Opens the recipe file at `path` as Open does once its dialog has chosen that file: the
    // same boxes, the limit of ten. With BringToFront, a window already bound to the same file
    // is activated instead of a second one being made. Returns the window that shows the
    // recipe, or none (too many windows, an invalid file).
    TMDIChild* openPath(const QString& path, IfOpen ifOpen = IfOpen::OpenAgain);
    // The open window bound to the file at `path` (the same file, by whatever name), or none.
    TMDIChild* windowFor(const QString& path) const;
    // Makes the window the active one and brings the main window to the front.
    void bringToFront(TMDIChild* window);
    SaveOutcome SaveChanges(TMDIChild* window);
    SaveOutcome SaveAsChanges(TMDIChild* window);

    // Writes the window to `path`; false (its box shown) when the save failed.
    bool WriteRecipe(TMDIChild* window, const QString& path);
    LoadOutcome LoadRecipe(TMDIChild* window, const QString& path);

    // Windows follow their file. Moved or renamed: each window bound to the file at `from`
    // edits it at `to` from now on. Gone (to the trash, or deleted): each window bound to it
    // keeps its text as an unsaved recipe, bound to no file, so nothing typed is lost and Save
    // asks for a name. `told` says which.
    void fileMoved(const QString& from, const QString& to);
    void fileGone(const QString& path);
    // A file was put at `path` by a command (a version kept under its file's name, a file back
    // from the trash). Each window bound to that name takes what the file holds now as a change
    // on disk: shown, or kept beside the user's typing with Reload. A window whose file went
    // from that name edits it there again when the file holds what the window last read or
    // wrote of it, its typing since then still unsaved.
    void filePutInPlace(const QString& path);
    // What the window knows of its file as it last read or wrote it (none when it never did),
    // and the same taken from elsewhere: a recovered recipe's file as the window it was typed in
    // knew it, so that its Save asks only when the file changed since.
    std::optional<watch::DiskStamp> knownStamp(TMDIChild* window) const;
    void rememberStamp(TMDIChild* window, const watch::DiskStamp& stamp);

    // The recipe in the file at `path` was given the name `name` there: windows bound to it
    // show and keep that name, unless the user has changed the name in the window.
    void recipeRenamed(const QString& path, const QString& name);

    // The active recipe window, or none.
    TMDIChild* active() const;
    int count() const { return int(windows_.size()); }
    // The open windows in the order they were made.
    QList<TMDIChild*> windows() const;
    // The open windows from the most recently active to the least.
    QList<TMDIChild*> byActivation() const;

    // Closes every window from the least recently active to the active one; false as soon as
    // one stays open (its save failed or was cancelled).
    bool CloseAllWindows();

    // The frames of those windows that have one, in the same order.
    static QList<QMdiSubWindow*> frames(const QList<TMDIChild*>& windows);

signals:
    // A window was made, closed or activated: the commands' state must be looked at again.
    void windowsChanged();
    // A recipe file was opened or saved (for the book's list of recipes kept anywhere).
    void fileUsed(const QString& path);
    // A window followed its file: what the main window's status bar says.
    void told(const QString& message);

private:
    void activated(QMdiSubWindow* frame);
    void forget(TMDIChild* window);
    // The windows bound to the file at `path`, by its name (the file may be gone already).
    QList<TMDIChild*> boundTo(const QString& path) const;
    // Writes the window to `path`: the new file's stamp, or none (its box shown).
    std::optional<watch::DiskStamp> write(TMDIChild* window, const QString& path);

    QMdiArea& area_;
    platform::Dialogs& dialogs_;
    spelling::Speller speller_;
    // The windows whose file is gone: its path, and whether the window counted as changed then.
    struct Gone
    {
        QString path;
        int chngd = 0;
    };
    QHash<TMDIChild*, Gone> gone_;
    QList<TMDIChild*> windows_;    // creation order
    QList<TMDIChild*> activation_; // most recent first
    watch::DiskWatch* watch_;      // a child of this object
};

} // namespace recipe
