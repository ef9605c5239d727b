// Keeping one of two versions of a recipe: the file's own and a copy a sync service left
// beside it.

#include "collection/Collection.h"

#include "collection/FileMoves.h"
#include "collection/Trash.h"

namespace collection {

QString Collection::keepOne(const QString& original, const QString& copy, bool keepCopy)
{
    const QString name = fileNameOf(original);
    const QString other = keepCopy ? original : copy;
    Step trashed;
    int deleted = 0;
    // The file's own version leaving for the copy is not its recipe going: windows on the file
    // stay on its name, which the copy takes at once.
    const bool inTrash = trashOne(other, &trashed, &deleted, !keepCopy);
    if (!inTrash && deleted == 0)
        return QStringLiteral("Kept both versions of \"%1\".").arg(name);
    trashed.kind = Kind::Trash;
    Entry entry{Kind::KeepOne, {}};
    if (inTrash)
        entry.steps.push_back(trashed);
    QString kept = original;
    if (keepCopy) {
        // The name is free now; should another file have taken it meanwhile, the copy takes the
        // next free name rather than replace that file.
        const Placed placed = moveInto(copy, folderOf(original), name);
        if (!placed.ok()) {
            failed(copy, QStringLiteral("moved to \"%1\"").arg(name), placed.error);
            // The file goes back where it was, so that both versions stay as they were.
            if (inTrash && restoreFromTrash(trashed.to, original).ok())
                return QStringLiteral("Kept both versions of \"%1\".").arg(name);
            emit removed(original);
            journal_.record(std::move(entry));
            return QStringLiteral("The version of \"%1\" stays where it was; the other is %2.")
                .arg(fileNameOf(copy),
                     inTrash ? QStringLiteral("in the trash") : QStringLiteral("deleted"));
        }
        entry.steps.push_back({copy, placed.path, std::nullopt, Kind::Rename});
        emit moved(copy, placed.path);
        // Windows on the file stay and show the version kept; under another name, the file's
        // own recipe is gone from its name.
        if (placed.path == original)
            emit putInPlace(original);
        else
            emit removed(original);
        kept = placed.path;
    }
    journal_.record(std::move(entry));
    const QString gone = inTrash ? QStringLiteral("the other is in the trash")
                                 : QStringLiteral("the other is deleted");
    if (!keepCopy)
        return QStringLiteral("Kept \"%1\"; %2.").arg(name, gone);
    return QStringLiteral("Kept the version of \"%1\" as \"%2\"; %3.")
        .arg(fileNameOf(copy), fileNameOf(kept), gone);
}

int Collection::undoKeepOne(const Entry& entry)
{
    int failures = 0;
    // The version kept goes back to the copy's name first, which frees the file's for its own.
    std::optional<std::pair<QString, QString>> keptBack; // from the file's name, to the copy's
    for (const Step& step : entry.steps) {
        if (step.kind != Kind::Rename)
            continue;
        const Placed back = moveInto(step.to, folderOf(step.from), fileNameOf(step.from));
        if (!back.ok()) {
            failed(step.to, QStringLiteral("moved back"), back.error);
            ++failures;
        } else if (back.path != step.to) {
            keptBack.emplace(step.to, back.path);
        }
    }
    for (const Step& step : entry.steps) {
        if (step.kind != Kind::Trash)
            continue;
        const Placed back = restoreFromTrash(step.to, step.from);
        if (!back.ok()) {
            failed(step.to, QStringLiteral("put back"), back.error);
            ++failures;
            continue;
        }
        listAgain(step, back.path);
        // The file's own version is under its name again: windows on that name stay there.
        if (keptBack && keptBack->first == back.path)
            keptBack.reset();
        emit putInPlace(back.path);
    }
    // Else windows follow the version kept back to the copy's name, where it is now.
    if (keptBack)
        emit moved(keptBack->first, keptBack->second);
    return failures;
}

} // namespace collection
