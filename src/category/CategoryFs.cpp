#include "category/CategoryFs.h"

#include "platform/FieldText.h"
#include "platform/IoError.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace category {
namespace {

bool isDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Counts the entries of an open directory and closes it.
qint64 countAndClose(DIR* listing)
{
    qint64 count = 0;
    while (const dirent* entry = ::readdir(listing)) {
        if (!isDotOrDotDot(entry->d_name))
            ++count;
    }
    ::closedir(listing);
    return count;
}

bool isDirectory(int dirFd, const dirent* entry)
{
    if (entry->d_type == DT_DIR)
        return true;
    if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
        return false;
    struct stat st;
    return ::fstatat(dirFd, entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

qint64 countEntriesAt(int dirFd, const char* name)
{
    const int fd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    DIR* listing = ::fdopendir(fd);
    if (!listing) {
        ::close(fd);
        return -1;
    }
    return countAndClose(listing);
}

int result(int rc)
{
    return rc == 0 ? 0 : errno;
}

} // namespace

std::vector<Category> listCategories(const QByteArray& dir, bool counted)
{
    DIR* listing = ::opendir(dir.constData());
    if (!listing)
        platform::throwErrno();
    const int dirFd = ::dirfd(listing);
    std::vector<Category> categories;
    while (const dirent* entry = ::readdir(listing)) {
        if (isDotOrDotDot(entry->d_name) || !isDirectory(dirFd, entry))
            continue;
        Category c;
        c.fileName = QByteArray(entry->d_name);
        c.name = QFile::decodeName(c.fileName);
        if (counted)
            c.count = countEntriesAt(dirFd, entry->d_name);
        categories.push_back(std::move(c));
    }
    ::closedir(listing);
    return categories;
}

qint64 countEntries(const QByteArray& path)
{
    return countEntriesAt(AT_FDCWD, path.constData());
}

bool acceptableName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')))
        return false;
    // A line break or any other control character (NUL included) makes a folder name that
    // listings, shells and the list itself show wrongly or not at all; an invisible one that
    // reorders or breaks the line makes it show as another name.
    return std::none_of(name.begin(), name.end(), [](QChar c) {
        return c.unicode() < 32 || c.unicode() == 127 || platform::disguisesText(c.unicode());
    });
}

int makeDirectory(const QByteArray& path)
{
    return result(::mkdir(path.constData(), 0777));
}

int renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    // rename(2) would silently replace an empty folder of that name; this never replaces.
    return result(int(::syscall(SYS_renameat2, AT_FDCWD, from.constData(), AT_FDCWD, to.constData(),
                                RENAME_NOREPLACE)));
}

int removeDirectory(const QByteArray& path)
{
    return result(::rmdir(path.constData()));
}

} // namespace category
