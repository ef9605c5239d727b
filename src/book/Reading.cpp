#include "book/Reading.h"

#include "book/DiskIndex.h"
#include "category/CategoryOrder.h"
#include "platform/IoError.h"
#include "platform/RegularFile.h"

#include <QFile>

#include <algorithm>
#include <sys/stat.h>

namespace book {

std::optional<Recipe> readRecipeFile(const QByteArray& folder, const QByteArray& fileName,
                                     const QByteArray& path, const category::CategoryOrder& order)
{
    // Never blocks on a pipe or a device: only a regular file is read.
    std::optional<platform::RegularFile> opened = platform::RegularFile::open(path);
    if (!opened || opened->size() > kLargestRecipe)
        return std::nullopt;
    // The whole file into a buffer each thread keeps, then the reader over it: no buffer made
    // and given back for every file, which costs page faults that every thread waits on.
    thread_local QByteArray bytes;
    try {
        opened->readInto(bytes, kLargestRecipe + 1);
    } catch (const platform::IoError&) {
        return std::nullopt;
    }
    if (bytes.size() > kLargestRecipe)
        return std::nullopt; // grew past the bound while being read
    const struct stat& st = opened->status();
    // Split into fields kept by each thread too, and folded straight from the bytes: only the
    // name and the date are ever made text.
    thread_local recipe::RecipeBytes file;
    if (recipe::splitRecipe(bytes, file) != recipe::ReadOutcome::Loaded)
        return std::nullopt;
    Recipe r = makeRecipe(folder, fileName, file, order);
    r.stamp = stampOf(st);
    return r;
}

Recipe makeRecipe(const QByteArray& folder, const QByteArray& fileName,
                  const recipe::RecipeBytes& file, const category::CategoryOrder& order)
{
    Recipe r;
    r.folder = folder;
    r.fileName = fileName;
    // splitRecipe has checked every field.
    r.name = recipe::fieldText(file.name, file.utf8).value_or(QString());
    r.date = recipe::fieldText(file.date, file.utf8).value_or(QString());
    r.folded = foldRecipe(file);
    r.key = NameKey(order.sortKey(r.name));
    return r;
}

Recipe makeRecipe(const IndexEntry& entry, const category::CategoryOrder& order)
{
    Recipe r;
    r.folder = entry.folder;
    r.fileName = entry.fileName;
    r.name = entry.name;
    r.date = entry.date;
    r.stamp = entry.stamp;
    r.folded = entry.folded;
    r.key = NameKey(order.sortKey(r.name));
    return r;
}

Recipe makeRecipe(IndexEntry&& entry)
{
    Recipe r;
    r.folder = std::move(entry.folder);
    r.fileName = std::move(entry.fileName);
    r.name = std::move(entry.name);
    r.date = std::move(entry.date);
    r.stamp = entry.stamp;
    r.folded = std::move(entry.folded);
    return r;
}

Recipe makeRecipe(const QByteArray& folder, const QByteArray& fileName,
                  const recipe::RecipeFields& fields, const category::CategoryOrder& order)
{
    recipe::RecipeBytes file;
    const bool split =
        recipe::splitRecipe(recipe::recipeBytes(fields), file) == recipe::ReadOutcome::Loaded;
    Q_ASSERT(split); // what the writer writes, the reader reads
    (void)split;
    return makeRecipe(folder, fileName, file, order);
}

} // namespace book
