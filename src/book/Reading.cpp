#include "book/Reading.h"

#include "category/CategoryOrder.h"
#include "platform/IoError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace book {

std::optional<recipe::RecipeFields> readRecipeFile(const QByteArray& path)
{
    // Never blocks on a pipe or a device: only a regular file is read.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kLargestRecipe) {
        ::close(fd);
        return std::nullopt;
    }
    recipe::RecipeFields fields;
    bool loaded = false;
    try {
        loaded = recipe::readRecipe(fd, fields) == recipe::ReadOutcome::Loaded;
    } catch (const platform::IoError&) {
        loaded = false;
    }
    ::close(fd);
    if (!loaded)
        return std::nullopt;
    return fields;
}

Recipe makeRecipe(const QByteArray& folder, const QByteArray& fileName, const QString& path,
                  const recipe::RecipeFields& fields, const category::CategoryOrder& order)
{
    Recipe r;
    r.folder = folder;
    r.fileName = fileName;
    r.path = path;
    r.name = fields.name;
    r.date = fields.date;
    r.folded =
        foldRecipe(fields.name, fields.date, fields.ingredients, fields.directions, fields.from);
    r.key = order.sortKey(fields.name);
    return r;
}

} // namespace book
