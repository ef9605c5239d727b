#include "recovery/Folder.h"

#include "platform/AtomicFile.h"
#include "platform/IoError.h"
#include "platform/RegularFile.h"
#include "platform/SyncFolder.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace recovery {
namespace {

const QRegularExpression kRecoveryName(QStringLiteral("^([0-9a-f]{32})-([0-9]+)\\.recovery$"));
const QRegularExpression kLockName(QStringLiteral("^([0-9a-f]{32})\\.lock$"));

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// Makes each missing folder of `path` with only its user's rights, as the desktop makes
// $XDG_STATE_HOME; the system's text when one cannot be made.
QString makeFolders(const QString& path)
{
    QString at;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        at += QLatin1Char('/') + part;
        if (::mkdir(encoded(at).constData(), 0700) != 0 && errno != EEXIST)
            return platform::systemText(errno);
    }
    return {};
}

// Whether the folder is a real folder (not a link) of this user's that no one else may enter;
// its rights are narrowed to the user's own where they were wider.
QString privateFolder(const QString& path)
{
    struct stat st
    {
    };
    const QByteArray name = encoded(path);
    if (::lstat(name.constData(), &st) != 0)
        return platform::systemText(errno);
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return QStringLiteral("%1 is not a folder of this user's").arg(path);
    if ((st.st_mode & 077) != 0 && ::chmod(name.constData(), 0700) != 0)
        return platform::systemText(errno);
    return {};
}

// Opens and locks an instance's lock file without waiting; -1 when another program holds it.
int lockInstance(const QString& file, int extraFlags)
{
    const int fd = ::open(encoded(file).constData(),
                          O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | extraFlags, 0600);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QString randomName()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QString out;
    for (quint32 w : words)
        out += QStringLiteral("%1").arg(w, 8, 16, QLatin1Char('0'));
    return out;
}

} // namespace

QString defaultFolderPath()
{
    QString state = QFile::decodeName(qgetenv("XDG_STATE_HOME"));
    if (!state.startsWith(QLatin1Char('/')))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/marjolet/recovery");
}

Folder::Folder(const QString& path) : path_(QDir::cleanPath(path))
{
    why_ = makeFolders(path_);
    if (why_.isEmpty())
        why_ = privateFolder(path_);
    if (!why_.isEmpty())
        return;
    name_ = randomName();
    lock_ = lockInstance(path_ + QLatin1Char('/') + name_ + QStringLiteral(".lock"), O_EXCL);
    if (lock_ < 0)
        why_ = platform::systemText(errno);
}

Folder::~Folder()
{
    release();
    if (lock_ < 0)
        return;
    // Nothing of this instance is left to offer: its lock file goes too.
    const QStringList mine = QDir(path_).entryList({name_ + QStringLiteral("-*.recovery")},
                                                   QDir::Files | QDir::Hidden | QDir::System);
    if (mine.isEmpty())
        ::unlink(encoded(path_ + QLatin1Char('/') + name_ + QStringLiteral(".lock")).constData());
    ::close(lock_);
}

QString Folder::fileFor(int n) const
{
    return QStringLiteral("%1/%2-%3.recovery").arg(path_, name_).arg(n);
}

void Folder::write(int n, const Record& record) const
{
    const QByteArray bytes = encodeRecord(record);
    // Never a file that a later start would not read.
    if (bytes.size() > kMostRecordBytes)
        throw platform::IoError(platform::systemText(EFBIG));
    platform::AtomicFile file(fileFor(n), 0600);
    errno = 0;
    if (!file.open())
        throw platform::IoError(platform::systemText(errno ? errno : EACCES));
    file.write(bytes);
    file.commit();
}

void Folder::remove(int n) const
{
    if (::unlink(encoded(fileFor(n)).constData()) != 0) {
        if (errno == ENOENT)
            return;
        platform::throwErrno();
    }
    platform::syncFolder(path_);
}

QList<LeftOver> Folder::takeLeftOvers()
{
    QList<LeftOver> out;
    if (!usable())
        return out;
    const QDir dir(path_);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    // The instances that left files, or a lock file alone.
    QHash<QString, QStringList> files;
    for (const QString& name : names) {
        if (const auto m = kRecoveryName.match(name); m.hasMatch())
            files[m.captured(1)] << name;
        else if (const auto l = kLockName.match(name); l.hasMatch())
            files[l.captured(1)];
    }
    QByteArray bytes;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString& instance = it.key();
        if (instance == name_)
            continue;
        const int lock = lockInstance(dir.filePath(instance + QStringLiteral(".lock")), 0);
        if (lock < 0)
            continue; // running still, or taken by another start
        taken_.append({instance, lock});
        // What a write killed midway left: the temporary of AtomicFile beside its target.
        for (const QString& name : names) {
            if (name.startsWith(QLatin1Char('.') + instance + QLatin1Char('-')))
                ::unlink(encoded(dir.filePath(name)).constData());
        }
        for (const QString& name : it.value()) {
            const QString file = dir.filePath(name);
            auto opened = platform::RegularFile::open(file);
            if (!opened)
                continue;
            ReadOutcome outcome = ReadOutcome::Damaged;
            std::optional<Record> record;
            try {
                opened->readInto(bytes, kMostRecordBytes + 1);
                record = decodeRecord(bytes, outcome);
            } catch (const platform::IoError&) {
                continue; // unreadable now; perhaps at the next start
            }
            if (record)
                out.append({file, *record});
            else if (outcome == ReadOutcome::Damaged)
                ::unlink(encoded(file).constData());
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const LeftOver& a, const LeftOver& b) {
        return a.record.typedAt < b.record.typedAt;
    });
    return out;
}

void Folder::discard(const LeftOver& leftOver)
{
    if (::unlink(encoded(leftOver.file).constData()) != 0 && errno != ENOENT)
        platform::throwErrno();
    platform::syncFolder(path_);
}

void Folder::release()
{
    const QDir dir(path_);
    for (const Taken& t : std::as_const(taken_)) {
        const QStringList left = dir.entryList({t.name + QStringLiteral("-*.recovery")},
                                               QDir::Files | QDir::Hidden | QDir::System);
        if (left.isEmpty())
            ::unlink(encoded(dir.filePath(t.name + QStringLiteral(".lock"))).constData());
        ::close(t.lock);
    }
    taken_.clear();
}

} // namespace recovery
