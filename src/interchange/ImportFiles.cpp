/*
 * Turns each imported recipe into a new file in the folder its ImportPlace selects. write() picks
 * the folder, makes it if needed, writes the content and then lets name() propose numbered names
 * until one is free. The object is meant to live for a whole import: it remembers the folders
 * made, their name limits and the next number for each name, which spares repeated searching.
 * Folder syncing is put off, so syncFolders() has to follow the last write().
 */
#include "interchange/ImportFiles.h"

#include "category/CategoryFs.h"
#include "collection/FileNames.h"
#include "platform/AtomicFile.h"
#include "platform/IoError.h"
#include "platform/SyncFolder.h"
#include "recipe/RecipeFile.h"
#include "recipe/SaveName.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>

namespace interchange {
namespace {

const QString kExtension = QStringLiteral(".txt");

// A category of the source's own as a folder name: what may not be in one left out, "/" made
// "-"; none when nothing usable is left.
std::optional<QString> categoryFolder(const QString& name)
{
    QString n;
    for (QChar c : name) {
        if (c == u'/')
            n += u'-';
        else if (c.unicode() >= 32 && c.unicode() != 127)
            n += c;
    }
    // Trimmed after the loop, since a dropped control character may leave a space at either end.
    // "Soups/Stews" becomes "Soups-Stews".
    n = n.trimmed();
    if (!collection::acceptableFileName(n))
        return std::nullopt;
    return n;
}

} // namespace

QString fileNameFor(const QString& recipeName)
{
    return recipe::proposedFileName(
        recipeName.trimmed().isEmpty() ? QStringLiteral("Untitled") : recipeName, kExtension);
}

ImportFiles::ImportFiles(QString programDir, ImportPlace place)
    : programDir_(std::move(programDir)), place_(std::move(place))
{}

QString ImportFiles::folderFor(const ImportedRecipe& recipe) const
{
    switch (place_.kind) {
    case ImportPlace::Kind::ProgramDir:
        break;
    // A category that gives no usable folder name falls back to the program directory instead of
    // failing.
    case ImportPlace::Kind::Category:
        if (const auto folder = categoryFolder(place_.category))
            return programDir_ + QLatin1Char('/') + *folder;
        break;
    case ImportPlace::Kind::OwnCategories:
        // The first usable category wins, not simply the first: one made up of control characters
        // is passed over for the next.
        for (const QString& c : recipe.categories) {
            if (const auto folder = categoryFolder(c))
                return programDir_ + QLatin1Char('/') + *folder;
        }
        break;
    }
    return programDir_;
}

void ImportFiles::makeFolder(const QString& folder)
{
    if (folder == programDir_ || made_.contains(folder))
        return;
    const int error = category::makeDirectory(QFile::encodeName(folder));
    // An existing directory is as good as a new one, but a plain file of that name is an error.
    if (error != 0 && !(error == EEXIST && QFileInfo(folder).isDir()))
        throw platform::IoError(platform::systemText(error));
    made_.insert(folder);
}

std::optional<QString> ImportFiles::name(const QString& folder, const QString& file, int attempt)
{
    // Numbers go on from where the last recipe of this name found a free one.
    const QString key = folder + QLatin1Char('/') + file;
    // A name not seen before starts as 0 and is made 1. After "Pancakes" is written the count is
    // 2, so the next one tries "Pancakes (2)" at once; if that is taken, attempt 1 moves on to 3.
    int& n = next_[key];
    if (n == 0)
        n = 1;
    if (attempt > 0)
        ++n;
    if (n > 99999999)
        return std::nullopt;
    // Asked once for each folder and then remembered.
    if (!limits_.contains(folder))
        limits_.insert(folder, collection::nameLimit(folder));
    return folder + QLatin1Char('/') + collection::numberedName(file, n, limits_.value(folder));
}

QString ImportFiles::write(const ImportedRecipe& recipe)
{
    const QString folder = folderFor(recipe);
    makeFolder(folder);
    const QString base = fileNameFor(recipe.fields.name);
    platform::AtomicFile file(folder + QLatin1Char('/') + base);
    if (!file.openNew())
        platform::throwErrno();
    recipe::writeRecipeBytes(recipe.fields, [&file](QByteArrayView piece) { file.write(piece); });
    const auto path = file.commitNew([&](int attempt) { return name(folder, base, attempt); },
                                     platform::AtomicFile::FolderSync::Later);
    // No path means that no name could be had, which is raised as "file exists".
    if (!path)
        throw platform::IoError(platform::systemText(EEXIST));
    unsynced_.insert(folder);
    // The next recipe of this name starts after this one.
    next_[folder + QLatin1Char('/') + base] += 1;
    return *path;
}

void ImportFiles::syncFolders()
{
    // If a sync throws, unsynced_ keeps its folders for the next call.
    for (const QString& folder : std::as_const(unsynced_))
        platform::syncFolder(folder);
    unsynced_.clear();
}

} // namespace interchange
