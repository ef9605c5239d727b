#pragma once
// One recipe file read for the book, quietly: the book shows what it can read and leaves the
// rest out without a box.

#include "book/Index.h"
#include "recipe/RecipeFile.h"

#include <optional>
#include <sys/stat.h>

namespace category {
class CategoryOrder;
}

namespace book {

// Files larger than this are not taken for recipes (a recipe is a few kilobytes; a huge file
// in a category would only fill the memory).
inline constexpr qint64 kLargestRecipe = 16 * 1024 * 1024;

inline FileStamp stampOf(const struct stat& st)
{
    return {.size = qint64(st.st_size),
            .mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            .ctimeNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec,
            .inode = quint64(st.st_ino)};
}

// The book's entry for the recipe file `fileName` in `folder`, at `path`; none when it is not a
// regular file, cannot be opened or read, is larger than kLargestRecipe, or the recipe reader
// refuses it.
std::optional<Recipe> readRecipeFile(const QByteArray& folder, const QByteArray& fileName,
                                     const QByteArray& path, const category::CategoryOrder& order);

// The book's entry for a recipe file's bytes, split into fields.
Recipe makeRecipe(const QByteArray& folder, const QByteArray& fileName,
                  const recipe::RecipeBytes& file, const category::CategoryOrder& order);

struct IndexEntry;

// The book's entry for a recipe as the index on disk holds it.
Recipe makeRecipe(const IndexEntry& entry, const category::CategoryOrder& order);
// The same, taking the entry's parts, and with no sort key: a recipe the index on disk held is
// placed among the others by comparing its name (see Index::settle), which costs less than
// making a key for every recipe at each opening.
Recipe makeRecipe(IndexEntry&& entry);

// The book's entry for these fields, as if read from the file they are saved in.
Recipe makeRecipe(const QByteArray& folder, const QByteArray& fileName,
                  const recipe::RecipeFields& fields, const category::CategoryOrder& order);

} // namespace book
