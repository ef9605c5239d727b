/*
 * Carries out the commands on recipe files. A command calls the file helpers for each path,
 * gathers a Step for each file that went through, and records the Steps as one Entry in the
 * journal; undo() takes the newest Entry out and reverses its Steps. The signals tell others about
 * changes on disk, and setPlaces() ties the list of recipes kept elsewhere to two of them. Whether
 * a file is on that list therefore has to be asked before its signal is sent.
 */
#include "collection/Collection.h"

#include "collection/FileMoves.h"
#include "collection/FileNames.h"
#include "collection/Places.h"
#include "collection/RecipeName.h"
#include "collection/Trash.h"
#include "platform/Dialogs.h"
#include "platform/IoError.h"

namespace collection {
namespace {

QString recipes(int n)
{
    return n == 1 ? QStringLiteral("1 recipe") : QStringLiteral("%1 recipes").arg(n);
}

// "Moved 2 recipes to Desserts.", with what could not be done after it.
QString summary(const QString& done, int failures, const QString& verb)
{
    if (failures == 0)
        return done;
    const QString rest = failures == 1
                             ? QStringLiteral("1 could not be %1.").arg(verb)
                             : QStringLiteral("%1 could not be %2.").arg(failures).arg(verb);
    // With "Moved 2 recipes to Desserts." and one failure this gives "Moved 2 recipes to Desserts.
    // 1 could not be moved."; with nothing done, the second sentence stands alone.
    return done.isEmpty() ? rest : done + QLatin1Char(' ') + rest;
}

} // namespace

Collection::Collection(platform::Dialogs& dialogs, QObject* parent)
    : QObject(parent), dialogs_(dialogs)
{}

// With null the commands work without such a list. Having places_ as the receiver ends both
// connections when it is destroyed, but the pointer itself stays set, so the object must live as
// long as commands are run.
void Collection::setPlaces(Places* places)
{
    places_ = places;
    if (!places_)
        return;
    connect(this, &Collection::moved, places_, [places](const QString& from, const QString& to) {
        // A file on the list stays on it under its new path; one that was not there is not added.
        if (places->files().contains(from)) {
            places->forget(from);
            places->remember(to);
        }
    });
    connect(this, &Collection::removed, places_, &Places::forget);
}

bool Collection::listed(const QString& path) const
{
    return places_ && places_->files().contains(path);
}

void Collection::listAgain(const Step& step, const QString& path)
{
    if (step.listed && places_)
        places_->remember(path);
}

QString Collection::refusedNameText(const QString& name)
{
    return QStringLiteral("\"%1\" cannot be the name of a recipe file: a name must not be empty, "
                          "\".\" or \"..\", hold \"/\", a control character or a character that "
                          "changes the direction of the text, or be longer than the folder "
                          "allows.")
        .arg(name);
}

void Collection::failed(const QString& path, const QString& what, int error)
{
    // All three texts go into one arg() call, so a path that itself holds "%2" is not filled in a
    // second time.
    dialogs_.error(
        QStringLiteral("\"%1\" could not be %2: %3.").arg(path, what, platform::systemText(error)));
}

QString Collection::move(const QStringList& paths, const QString& folder, const QString& folderName)
{
    Entry entry{Kind::Move, {}};
    int failures = 0;
    const QString what = QStringLiteral("moved to %1").arg(folderName);
    for (const QString& path : paths) {
        const Placed placed = moveInto(path, folder, fileNameOf(path));
        if (!placed.ok()) {
            failed(path, what, placed.error);
            ++failures;
            continue;
        }
        // A file already in the folder gets no step and no signal, so undo() has nothing to do for
        // it.
        if (placed.path == path)
            continue; // there already
        Step step{path, placed.path};
        // Asked before moved() is sent, whose handler takes the old path off the list.
        step.listed = listed(path);
        entry.steps.push_back(step);
        emit moved(path, placed.path);
    }
    const int done = int(entry.steps.size());
    journal_.record(std::move(entry));
    if (done == 0 && failures == 0)
        return QStringLiteral("Already in %1.").arg(folderName);
    return summary(done ? QStringLiteral("Moved %1 to %2.").arg(recipes(done), folderName)
                        : QString(),
                   failures, QStringLiteral("moved"));
}

QString Collection::rename(const QString& path, const QString& newName, bool alsoRecipeName)
{
    const QString folder = folderOf(path);
    if (!acceptableFileName(newName, nameLimit(folder))) {
        dialogs_.error(refusedNameText(newName));
        return QStringLiteral("Nothing was renamed.");
    }
    const Placed placed = moveInto(path, folder, newName);
    if (!placed.ok()) {
        failed(path, QStringLiteral("renamed"), placed.error);
        return QStringLiteral("Nothing was renamed.");
    }
    Step step{path, placed.path, std::nullopt};
    if (alsoRecipeName) {
        // The name inside comes from what was typed, not from where the file ended up: if
        // "Soup.txt" is taken and the file gets another free name, the recipe is still called
        // "Soup". The old name goes into the step for undo(). If this fails, the file stays
        // renamed.
        const NameChange change = setRecipeName(placed.path, recipeNameFor(newName));
        if (change.ok())
            step.recipeName = change.oldName;
        else
            dialogs_.error(QStringLiteral("The name of the recipe in \"%1\" could not be "
                                          "changed: %2.")
                               .arg(placed.path, change.error));
    }
    if (placed.path == path && !step.recipeName)
        return QStringLiteral("The name is \"%1\" already.").arg(newName);
    journal_.record({Kind::Rename, {step}});
    // The new path is announced first, since renamedInside() names the file by it.
    if (placed.path != path)
        emit moved(path, placed.path);
    if (step.recipeName)
        emit renamedInside(placed.path, recipeNameFor(newName));
    return QStringLiteral("Renamed \"%1\" to \"%2\".")
        .arg(fileNameOf(path), fileNameOf(placed.path));
}

QString Collection::duplicate(const QStringList& paths)
{
    Entry entry{Kind::Duplicate, {}};
    int failures = 0;
    for (const QString& path : paths) {
        // The original's own name is asked for; as it is taken, the copy gets the next free one.
        const Placed copy = copyInto(path, folderOf(path), fileNameOf(path));
        if (!copy.ok()) {
            failed(path, QStringLiteral("duplicated"), copy.error);
            ++failures;
            continue;
        }
        entry.steps.push_back({path, copy.path});
        // Beside a recipe the book lists as kept elsewhere, the copy is listed there too.
        if (listed(path))
            places_->remember(copy.path);
    }
    const int done = int(entry.steps.size());
    journal_.record(std::move(entry));
    return summary(done ? QStringLiteral("Duplicated %1.").arg(recipes(done)) : QString(), failures,
                   QStringLiteral("duplicated"));
}

// To the trash, or deleted for good once the user agrees: false when the file stays.
bool Collection::trashOne(const QString& path, Step* step, int* deleted, bool tell)
{
    // True is returned just for a file now in the trash, with the step filled in. A file deleted
    // for good also gives false, as there is nothing to restore it from, but it adds to the
    // deleted count, which is how callers tell it from a file that stayed.
    const Trashed trashed = moveToTrash(path);
    if (trashed.ok()) {
        *step = {path, trashed.inTrash};
        step->listed = listed(path);
        if (tell)
            emit removed(path);
        return true;
    }
    // Any other failure leaves the file where it is; deleting for good is offered just where there
    // is no trash.
    if (!trashed.noTrash) {
        failed(path, QStringLiteral("moved to the trash"), trashed.error);
        return false;
    }
    const QString question =
        QStringLiteral("There is no trash for \"%1\". Delete it for good?").arg(path);
    if (dialogs_.message(platform::BoxKind::Confirm, question, platform::Buttons::YesNo) !=
        platform::Answer::Yes)
        return false;
    if (const int e = deleteForGood(path)) {
        failed(path, QStringLiteral("deleted"), e);
        return false;
    }
    ++*deleted;
    if (tell)
        emit removed(path);
    return false;
}

QString Collection::trash(const QStringList& paths)
{
    Entry entry{Kind::Trash, {}};
    int deleted = 0;
    for (const QString& path : paths) {
        Step step;
        if (trashOne(path, &step, &deleted))
            entry.steps.push_back(step);
    }
    const int done = int(entry.steps.size());
    // Whatever is neither in the trash nor deleted has stayed: of 5 files, 3 trashed and 1 deleted
    // leave 1 kept.
    const int kept = int(paths.size()) - done - deleted;
    journal_.record(std::move(entry));
    QStringList said;
    if (done)
        said << QStringLiteral("Moved %1 to the trash.").arg(recipes(done));
    if (deleted)
        said << QStringLiteral("Deleted %1 for good.").arg(recipes(deleted));
    if (kept)
        said << QStringLiteral("Kept %1.").arg(recipes(kept));
    return said.join(QLatin1Char(' '));
}

QString Collection::undo()
{
    // The entry leaves the journal before its steps are tried, so a step that fails is not tried
    // again by the next undo().
    std::optional<Entry> last = journal_.takeLast();
    if (!last)
        return QStringLiteral("Nothing to undo.");
    if (last->kind == Kind::KeepOne) {
        const int failures = undoKeepOne(*last);
        return failures ? summary({}, failures, QStringLiteral("put back"))
                        : QStringLiteral("Undo: both versions are back.");
    }
    int done = 0;
    int failures = 0;
    int deleted = 0;
    // The newest file first, so that names freed by a later step are there for an earlier one.
    for (auto step = last->steps.rbegin(); step != last->steps.rend(); ++step) {
        // A step with a kind of its own is reversed by that, the others by the kind of their
        // entry.
        switch (step->kind.value_or(last->kind)) {
        case Kind::Move:
        case Kind::Rename: {
            const Placed back = moveInto(step->to, folderOf(step->from), fileNameOf(step->from));
            if (!back.ok()) {
                failed(step->to, QStringLiteral("moved back"), back.error);
                ++failures;
                break;
            }
            ++done;
            // A rename that changed just the name inside the recipe has the same path before and
            // after, so no move is announced.
            if (back.path != step->to)
                emit moved(step->to, back.path);
            listAgain(*step, back.path);
            if (step->recipeName) {
                // A failure here is reported, but the file still counts as moved back, since it
                // is.
                const NameChange change = setRecipeName(back.path, *step->recipeName);
                if (change.ok())
                    emit renamedInside(back.path, *step->recipeName);
                else
                    dialogs_.error(QStringLiteral("The name of the recipe in \"%1\" could not be "
                                                  "changed back: %2.")
                                       .arg(back.path, change.error));
            }
            break;
        }
        case Kind::Duplicate: {
            // Undoing a copy sends it to the trash; the step filled in here is dropped, as undo()
            // records nothing.
            Step trashed;
            if (trashOne(step->to, &trashed, &deleted))
                ++done;
            else
                ++failures;
            break;
        }
        case Kind::Trash: {
            const Placed back = restoreFromTrash(step->to, step->from);
            if (!back.ok()) {
                failed(step->to, QStringLiteral("put back"), back.error);
                ++failures;
                break;
            }
            ++done;
            listAgain(*step, back.path);
            emit putInPlace(back.path);
            break;
        }
        case Kind::KeepOne:
            break; // undone by undoKeepOne
        }
    }
    // trashOne() returned false for these, so the loop counted them as failures. With 3 copies, 2
    // trashed and 1 deleted for good, done 2 and failures 1 become done 3 and failures 0.
    failures -= deleted; // a copy deleted for good is undone all the same
    done += deleted;
    switch (last->kind) {
    case Kind::Move:
    case Kind::Rename:
        return summary(QStringLiteral("Undo: %1 moved back.").arg(recipes(done)), failures,
                       QStringLiteral("moved back"));
    case Kind::Duplicate:
        return summary(done == 1 ? QStringLiteral("Undo: 1 copy removed.")
                                 : QStringLiteral("Undo: %1 copies removed.").arg(done),
                       failures, QStringLiteral("removed"));
    case Kind::Trash:
        return summary(QStringLiteral("Undo: %1 back from the trash.").arg(recipes(done)), failures,
                       QStringLiteral("put back"));
    case Kind::KeepOne:
        break;
    }
    return {};
}

} // namespace collection
