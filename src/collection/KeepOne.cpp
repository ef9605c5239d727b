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
    const bool inTrash = trashOne(other, &trashed, &deleted);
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
            journal_.record(std::move(entry));
            return QStringLiteral("The version of \"%1\" stays where it was; the other is %2.")
                .arg(fileNameOf(copy),
                     inTrash ? QStringLiteral("in the trash") : QStringLiteral("deleted"));
        }
        entry.steps.push_back({copy, placed.path, std::nullopt, Kind::Rename});
        emit moved(copy, placed.path);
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

} // namespace collection
