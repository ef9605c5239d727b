#pragma once
// Imported recipes become recipe files: each a file of its own, written as Save writes one (the
// recipe file's bytes through AtomicFile, synced before it takes its name), named as Save
// proposes (with ".txt"), and never in place of a file already there: a second "Pancakes" becomes
// "Pancakes (2).txt". A file is either there whole or not at all.

#include "interchange/ImportedRecipe.h"

#include <QHash>
#include <QSet>
#include <QString>

namespace interchange {

// Where the recipes go.
struct ImportPlace
{
    enum class Kind {
        ProgramDir,    // the program directory itself
        Category,      // the category `category`, made when it does not exist yet
        OwnCategories, // a category per category of the source's own (its first for each recipe)
    };
    Kind kind = Kind::ProgramDir;
    QString category;
};

class ImportFiles
{
public:
    ImportFiles(QString programDir, ImportPlace place);

    // Writes the recipe; the path of the file it became. A failure raises platform::IoError
    // with the system's text, leaving no part of that file behind. The file is on disk before
    // it takes its name; its folder's entries wait for syncFolders().
    QString write(const ImportedRecipe& recipe);
    // Puts the names given since the last call on disk: once for many files, not once a file.
    void syncFolders();

    // The folder a recipe goes to (made by write when missing).
    QString folderFor(const ImportedRecipe& recipe) const;

private:
    std::optional<QString> name(const QString& folder, const QString& file, int attempt);
    void makeFolder(const QString& folder);

    QString programDir_;
    ImportPlace place_;
    QSet<QString> made_;         // folders known to exist
    QHash<QString, int> next_;   // folder/base: the number its next file tries first
    QHash<QString, int> limits_; // folder: the longest file name it holds
    QSet<QString> unsynced_;     // folders given names since they were last synced
};

// The file name for a recipe of that name: the one Save proposes (recipe::proposedFileName,
// with ".txt"). A number " (2)" takes its room from the end of the name
// (collection::numberedName).
QString fileNameFor(const QString& recipeName);

} // namespace interchange
