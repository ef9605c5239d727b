#include "book/Reading.h"

#include "category/CategoryOrder.h"

#include <algorithm>
#include <cerrno>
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
    // The whole file into a buffer each thread keeps, then the reader over it: no buffer made
    // and given back for every file, which costs page faults that every thread waits on.
    thread_local QByteArray bytes;
    bytes.resize(qsizetype(st.st_size) + 1);
    qsizetype got = 0;
    bool failed = false;
    for (;;) {
        if (got == bytes.size())
            bytes.resize(std::min<qsizetype>(bytes.size() * 2, kLargestRecipe + 1));
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            failed = true;
        if (n <= 0)
            break;
        got += n;
        if (got > kLargestRecipe) {
            failed = true; // grew past the bound while being read
            break;
        }
    }
    ::close(fd);
    if (failed)
        return std::nullopt;
    bytes.resize(got);
    recipe::RecipeFields fields;
    const bool loaded = recipe::parseRecipe(bytes, fields) == recipe::ReadOutcome::Loaded;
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
