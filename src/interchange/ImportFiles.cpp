#include "interchange/ImportFiles.h"

#include "category/CategoryFs.h"
#include "platform/AtomicFile.h"
#include "platform/IoError.h"
#include "recipe/RecipeFile.h"
#include "recipe/SaveName.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>

namespace interchange {
namespace {

// The longest file name Linux file systems hold, in bytes.
constexpr qsizetype kNameBytes = 255;
// Room for " (99999999)" and ".txt".
constexpr qsizetype kSuffixBytes = 15;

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
    n = n.trimmed();
    if (!category::acceptableName(n))
        return std::nullopt;
    return fileBase(n);
}

} // namespace

QString fileBase(const QString& recipeName)
{
    QString base = recipe::proposedName(recipeName.trimmed().isEmpty() ? QStringLiteral("Untitled")
                                                                       : recipeName);
    while (QFile::encodeName(base).size() > kNameBytes - kSuffixBytes) {
        qsizetype cut = base.size() - 1;
        if (cut > 0 && base[cut].isLowSurrogate())
            --cut;
        base.truncate(cut);
    }
    return base;
}

ImportFiles::ImportFiles(QString programDir, ImportPlace place)
    : programDir_(std::move(programDir)), place_(std::move(place))
{}

QString ImportFiles::folderFor(const ImportedRecipe& recipe) const
{
    switch (place_.kind) {
    case ImportPlace::Kind::ProgramDir:
        break;
    case ImportPlace::Kind::Category:
        if (const auto folder = categoryFolder(place_.category))
            return programDir_ + QLatin1Char('/') + *folder;
        break;
    case ImportPlace::Kind::OwnCategories:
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
    if (error != 0 && !(error == EEXIST && QFileInfo(folder).isDir()))
        throw platform::IoError(platform::systemText(error));
    made_.insert(folder);
}

std::optional<QString> ImportFiles::name(const QString& folder, const QString& base, int attempt)
{
    // Numbers go on from where the last recipe of this name found a free one.
    const QString key = folder + QLatin1Char('/') + base;
    int& n = next_[key];
    if (n == 0)
        n = 1;
    if (attempt > 0)
        ++n;
    if (n > 99999999)
        return std::nullopt;
    const QString suffix = n == 1 ? QString() : QStringLiteral(" (%1)").arg(n);
    return key + suffix + QStringLiteral(".txt");
}

QString ImportFiles::write(const ImportedRecipe& recipe)
{
    const QString folder = folderFor(recipe);
    makeFolder(folder);
    const QString base = fileBase(recipe.fields.name);
    platform::AtomicFile file(folder + QLatin1Char('/') + base + QStringLiteral(".txt"));
    if (!file.openNew())
        platform::throwErrno();
    recipe::writeRecipeBytes(recipe.fields, [&file](QByteArrayView piece) { file.write(piece); });
    const auto path = file.commitNew([&](int attempt) { return name(folder, base, attempt); });
    if (!path)
        throw platform::IoError(platform::systemText(EEXIST));
    // The next recipe of this name starts after this one.
    next_[folder + QLatin1Char('/') + base] += 1;
    return *path;
}

} // namespace interchange
