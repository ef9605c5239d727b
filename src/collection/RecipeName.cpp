/*
 * Renames a recipe by reading its fields into memory, changing the name alone and writing the
 * whole recipe out again through an AtomicFile; an IoError on the way comes back as text.
 */
#include "collection/RecipeName.h"

#include "platform/AtomicFile.h"
#include "platform/IoError.h"
#include "recipe/RecipeFile.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace collection {

QString recipeNameFor(const QString& fileName)
{
    // "Tea.TXT" gives "Tea"; a file called just ".txt" keeps its name, since cutting it would
    // leave nothing.
    if (fileName.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive) && fileName.size() > 4)
        return fileName.left(fileName.size() - 4);
    return fileName;
}

NameChange setRecipeName(const QString& path, const QString& name)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer; the regular file check
    // below then refuses it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {{}, platform::systemText(errno)};
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {{}, platform::systemText(EINVAL)};
    }
    recipe::RecipeFields fields;
    recipe::ReadOutcome outcome;
    try {
        outcome = recipe::readRecipe(fd, fields);
    } catch (const platform::IoError& e) {
        ::close(fd);
        return {{}, e.text()};
    }
    ::close(fd);
    if (outcome != recipe::ReadOutcome::Loaded)
        return {{}, QStringLiteral("it is not a recipe file")};
    const QString old = fields.name;
    fields.name = name;
    try {
        platform::AtomicFile file(path);
        if (!file.open())
            return {old, platform::systemText(EACCES)};
        recipe::writeRecipeBytes(fields, [&file](QByteArrayView piece) { file.write(piece); });
        file.commit();
    } catch (const platform::IoError& e) {
        // The old name is returned here too, so only ok() tells whether the new one was written.
        return {old, e.text()};
    }
    return {old, {}};
}

} // namespace collection
