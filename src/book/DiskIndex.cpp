#include "book/DiskIndex.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFuture>
#include <QStandardPaths>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <numeric>
#include <optional>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace book {
namespace {

// The file: a header (the program directory, where what the search engine held lies, the
// folders and the dates the recipes name, each once), a table of the recipes, one row of
// kRowNumbers numbers each, side by side, then the bytes the rows point to (the files' and
// recipes' names, then the folded texts), what the search engine held (from a multiple of 64),
// then a hash of each block of what came before and the length hashed. Numbers are 64-bit in
// the machine's own order (the file never leaves it). A new layout takes a new version: an
// older file is then read again from the recipes.
constexpr char kMagic[8] = {'M', 'J', 'L', 'B', 'O', 'O', 'K', 'X'};
constexpr char kEnd[8] = {'M', 'J', 'L', 'B', 'E', 'N', 'D', 'X'};
constexpr quint64 kVersion = 3;
// A recipe's row: its file's stamp (size, modification and change times, inode), its folder's
// and its date's places in the header, then where its file's name, its name and its folded text
// lie (place and length each), and where the name ends in the text.
enum Row : size_t {
    kSize,
    kMtime,
    kCtime,
    kInode,
    kFolder,
    kDate,
    kFileNameAt,
    kFileNameLength,
    kNameAt,
    kNameLength,
    kTextAt,
    kTextLength,
    kNameEnd,
    kRowNumbers
};
constexpr size_t kWordsAlign = 64;
constexpr size_t kBlock = 1 << 20;
// Above this many entries, they are made in kParts parts side by side.
constexpr quint64 kMakeApart = 1024;
constexpr size_t kParts = 64;

quint64 hashOf(const char* p, size_t n)
{
    return quint64(std::hash<std::string_view>()(std::string_view(p, n)));
}

struct Mapping
{
    const char* base = nullptr;
    size_t size = 0;
    ~Mapping()
    {
        if (base)
            ::munmap(const_cast<char*>(base), size);
    }
};

// The user's own private folder at `path`, made if missing; false when it is not (then the
// index is neither read nor written there).
bool privateFolder(const QByteArray& path)
{
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    return (st.st_mode & 077) == 0 || ::chmod(path.constData(), 0700) == 0;
}

// Reads the numbers and bytes of the file, each within its bounds.
struct Cursor
{
    const char* p;
    const char* end;
    bool ok = true;

    quint64 number()
    {
        quint64 v = 0;
        if (end - p < 8) {
            ok = false;
            return 0;
        }
        std::memcpy(&v, p, 8);
        p += 8;
        return v;
    }
    std::string_view bytes(quint64 n)
    {
        if (!ok || quint64(end - p) < n) {
            ok = false;
            return {};
        }
        const std::string_view v(p, size_t(n));
        p += n;
        return v;
    }
};

// Hands bytes to a file a block at a time, hashing each block.
class Writer
{
public:
    explicit Writer(int fd) : fd_(fd) { block_.reserve(kBlock); }

    void number(quint64 v) { bytes(reinterpret_cast<const char*>(&v), 8); }
    void bytes(const char* p, size_t n)
    {
        while (n && ok_) {
            const size_t take = std::min(n, kBlock - block_.size());
            block_.append(p, take);
            p += take;
            n -= take;
            if (block_.size() == kBlock)
                flush();
        }
    }
    void bytes(QByteArrayView v) { bytes(v.data(), size_t(v.size())); }
    // Ends the body: the hashes and the length follow.
    bool finish()
    {
        if (!block_.empty())
            flush();
        const quint64 length = written_;
        for (quint64 h : hashes_)
            put(reinterpret_cast<const char*>(&h), 8);
        put(reinterpret_cast<const char*>(&length), 8);
        put(kEnd, 8);
        return ok_;
    }
    quint64 offset() const { return written_ + block_.size(); }

private:
    void flush()
    {
        hashes_.push_back(hashOf(block_.data(), block_.size()));
        put(block_.data(), block_.size());
        written_ += block_.size();
        block_.clear();
    }
    void put(const char* p, size_t n)
    {
        while (n && ok_) {
            const ssize_t w = ::write(fd_, p, n);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                ok_ = false; // a full disk, a file size limit
                return;
            }
            p += w;
            n -= size_t(w);
        }
    }

    int fd_;
    std::string block_;
    std::vector<quint64> hashes_;
    quint64 written_ = 0;
    bool ok_ = true;
};

// Maps the index file open at `fd` and reads it, its hashes checked on the pool (none with
// no pool: the caller wrote it just now); none when it does not hold.
std::shared_ptr<IndexFile> mapIndex(int fd, const QByteArray& dir, QThreadPool* pool)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        st.st_size < 48)
        return nullptr;
    auto map = std::make_shared<Mapping>();
    void* base = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
    if (base == MAP_FAILED)
        return nullptr;
    map->base = static_cast<const char*>(base);
    map->size = size_t(st.st_size);

    const char* const start = map->base;
    const char* const end = start + map->size;
    if (std::memcmp(end - 8, kEnd, 8) != 0)
        return nullptr;
    quint64 length = 0;
    std::memcpy(&length, end - 16, 8);
    const quint64 blocks = (length + kBlock - 1) / kBlock;
    if (length > map->size || (map->size - length - 16) / 8 != blocks ||
        (map->size - length - 16) % 8 != 0)
        return nullptr;
    // The blocks' hashes are checked on the pool while this thread finds the entries, which
    // it does within bounds whatever the bytes: nothing found is used unless they all match.
    std::vector<quint64> all(pool ? blocks : 0);
    std::iota(all.begin(), all.end(), quint64(0));
    std::atomic<bool> good{true};
    QFuture<void> checked;
    if (pool) {
        checked = QtConcurrent::map(pool, all, [&](quint64 b) {
            const size_t from = size_t(b * kBlock);
            const size_t n = std::min<size_t>(kBlock, size_t(length) - from);
            quint64 h = 0;
            std::memcpy(&h, start + length + b * 8, 8);
            if (hashOf(start + from, n) != h)
                good = false;
        });
    }
    // Returns (or goes on) only once the check has ended: it reads these locals.
    struct Wait
    {
        QFuture<void>& f;
        ~Wait() { f.waitForFinished(); }
    } wait{checked};

    Cursor in{start, start + length};
    if (in.bytes(8) != std::string_view(kMagic, 8) || in.number() != kVersion)
        return nullptr;
    const quint64 count = in.number();
    const quint64 wordsAt = in.number();
    const quint64 wordsLength = in.number();
    if (in.bytes(in.number()) != std::string_view(dir.constData(), size_t(dir.size())) || !in.ok)
        return nullptr;
    if (count > length / (kRowNumbers * 8) || wordsAt > length || wordsLength != length - wordsAt)
        return nullptr;
    auto file = std::make_shared<IndexFile>();
    file->mapping = map;
    // The folders and the dates, each once.
    const auto names = [&](const auto& make) {
        const quint64 n = in.number();
        if (n > length / 8)
            in.ok = false;
        for (quint64 i = 0; i < n && in.ok; ++i)
            make(in.bytes(in.number()));
    };
    names([&](std::string_view folder) {
        file->folders.emplace_back(folder.data(), qsizetype(folder.size()));
    });
    std::vector<QString> dates;
    names([&](std::string_view date) {
        dates.push_back(QString::fromUtf8(date.data(), qsizetype(date.size())));
    });
    in.bytes((8 - quint64(in.p - start) % 8) % 8);
    const std::string_view table = in.bytes(count * kRowNumbers * 8);
    if (!in.ok)
        return nullptr;
    checked.waitForFinished();
    if (!good)
        return nullptr;

    // The rows are read side by side, every place within the file.
    file->entries.resize(size_t(count));
    std::vector<quint32> folderOf(static_cast<size_t>(count));
    std::atomic<bool> rowsHold{true};
    // What each part shares among its own entries: the mapping's holder, the folders' and the
    // dates' bytes, each a copy of the part's own (so that parts side by side never count
    // references on one shared counter).
    struct Shared
    {
        std::shared_ptr<const void> keep;
        std::vector<std::optional<QByteArray>> folders;
        std::vector<std::optional<QString>> dates;
    };
    const auto make = [&](size_t i, Shared& shared) {
        quint64 row[kRowNumbers];
        std::memcpy(row, table.data() + i * sizeof row, sizeof row);
        const auto within = [&](quint64 at, quint64 n) { return at <= length && n <= length - at; };
        if (row[kFolder] >= file->folders.size() || row[kDate] >= dates.size() ||
            !within(row[kFileNameAt], row[kFileNameLength]) ||
            !within(row[kNameAt], row[kNameLength]) || !within(row[kTextAt], row[kTextLength]) ||
            row[kNameEnd] > row[kTextLength]) {
            rowsHold = false;
            return;
        }
        IndexEntry& e = file->entries[i];
        e.stamp.size = qint64(row[kSize]);
        e.stamp.mtimeNs = qint64(row[kMtime]);
        e.stamp.ctimeNs = qint64(row[kCtime]);
        e.stamp.inode = row[kInode];
        folderOf[i] = quint32(row[kFolder]);
        std::optional<QByteArray>& folder = shared.folders[row[kFolder]];
        if (!folder) {
            const QByteArray& bytes = file->folders[row[kFolder]];
            folder = QByteArray(bytes.constData(), bytes.size());
        }
        e.folder = *folder;
        e.fileName = QByteArray(start + row[kFileNameAt], qsizetype(row[kFileNameLength]));
        e.name = QString::fromUtf8(start + row[kNameAt], qsizetype(row[kNameLength]));
        std::optional<QString>& date = shared.dates[row[kDate]];
        if (!date)
            date = QString(dates[row[kDate]].constData(), dates[row[kDate]].size());
        e.date = *date;
        e.folded.nameEnd = size_t(row[kNameEnd]);
        e.folded.text = std::string_view(start + row[kTextAt], size_t(row[kTextLength]));
        e.folded.keep = shared.keep;
        e.id = int(i);
    };
    const auto makePart = [&](size_t part, size_t parts) {
        Shared shared{std::make_shared<std::shared_ptr<Mapping>>(map),
                      std::vector<std::optional<QByteArray>>(file->folders.size()),
                      std::vector<std::optional<QString>>(dates.size())};
        for (size_t i = size_t(count) * part / parts; i < size_t(count) * (part + 1) / parts; ++i)
            make(i, shared);
    };
    if (pool && count > kMakeApart) {
        std::vector<size_t> parts(kParts);
        std::iota(parts.begin(), parts.end(), size_t(0));
        QtConcurrent::blockingMap(pool, parts, [&](size_t part) { makePart(part, kParts); });
    } else {
        makePart(0, 1);
    }
    if (!rowsHold)
        return nullptr;
    file->inFolder.resize(file->folders.size());
    for (size_t i = 0; i < size_t(count); ++i)
        file->inFolder[folderOf[i]].push_back(int(i));
    file->words = std::string_view(start + wordsAt, size_t(wordsLength));
    return file;
}

// A copy of the file open at `fd`, made by the kernel, in a file without a name in `folder`;
// -1 when none can be made.
int unnamedCopy(int fd, const QByteArray& folder)
{
    const int copy = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (copy < 0)
        return -1;
    loff_t from = 0;
    for (;;) {
        const ssize_t n = ::copy_file_range(fd, &from, copy, nullptr, 1 << 30, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(copy);
            return -1;
        }
        if (n == 0)
            return copy;
    }
}

} // namespace

QString DiskIndex::pathFor(const QString& programDir)
{
    const QByteArray dir = QFile::encodeName(QDir(programDir).canonicalPath());
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QByteArray hash = QCryptographicHash::hash(dir, QCryptographicHash::Sha256).toHex();
    return cache + QStringLiteral("/marjolet/") + QString::fromLatin1(hash.left(32)) +
           QStringLiteral(".index");
}

DiskIndex::DiskIndex(const QString& programDir)
    : dir_(QFile::encodeName(QDir(programDir).canonicalPath()))
{
    const QByteArray path = QFile::encodeName(pathFor(programDir));
    base_ = path.left(path.size() - qsizetype(std::strlen(".index")));
    const QByteArray folder = base_.left(base_.lastIndexOf('/'));
    const QByteArray cache = folder.left(folder.lastIndexOf('/'));
    if (cache.isEmpty() || dir_.isEmpty())
        return;
    ::mkdir(cache.constData(), 0700); // $XDG_CACHE_HOME, as the desktop makes it
    if (!privateFolder(folder))
        return;
    const int lock =
        ::open((base_ + ".lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0)
        return;
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        ::close(lock); // another process has it: this book works in memory
        return;
    }
    lock_ = lock;
}

DiskIndex::~DiskIndex()
{
    if (lock_ < 0)
        return;
    const QByteArray inUse = base_ + ".open";
    if (replaced_)
        ::unlink(inUse.constData());
    else
        ::rename(inUse.constData(), (base_ + ".index").constData()); // none read: nothing happens
    ::close(lock_);
}

std::shared_ptr<IndexFile> DiskIndex::read(QThreadPool& pool)
{
    if (lock_ < 0)
        return nullptr;
    // Taken away from its name while the book uses it: a tool that writes to the index's name
    // then cannot change what the book has mapped. (One left by a book that ended without
    // putting it back is taken as it is.)
    const QByteArray inUse = base_ + ".open";
    ::rename((base_ + ".index").constData(), inUse.constData());
    const int fd = ::open(inUse.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    std::shared_ptr<IndexFile> file = mapIndex(fd, dir_, &pool);
    ::close(fd);
    if (!file) {
        ::unlink(inUse.constData());
        replaced_ = true;
    }
    return file;
}

std::shared_ptr<const IndexFile> DiskIndex::write(const std::vector<IndexEntry>& recipes,
                                                  std::string_view words,
                                                  const std::atomic<bool>& stop) const
{
    if (lock_ < 0)
        return nullptr;
    QByteArray temp = base_ + ".new-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC); // 0600
    if (fd < 0)
        return nullptr;
    // Where everything goes is known before the first byte is written.
    std::vector<QByteArray> names(recipes.size());
    std::vector<QByteArray> folders, dates;
    std::unordered_map<QByteArray, quint64> folderAt, dateAt;
    std::vector<std::array<quint64, 2>> placeOf(recipes.size()); // folder and date
    const auto placed = [](std::unordered_map<QByteArray, quint64>& at,
                           std::vector<QByteArray>& all, const QByteArray& b) {
        const auto [it, added] = at.try_emplace(b, quint64(all.size()));
        if (added)
            all.push_back(b);
        return it->second;
    };
    quint64 header = 8 * 6 + quint64(dir_.size()) + 16;
    for (size_t i = 0; i < recipes.size(); ++i) {
        names[i] = recipes[i].name.toUtf8();
        placeOf[i] = {placed(folderAt, folders, recipes[i].folder),
                      placed(dateAt, dates, recipes[i].date.toUtf8())};
    }
    for (const auto* all : {&folders, &dates}) {
        for (const QByteArray& b : *all)
            header += 8 + quint64(b.size());
    }
    header += (8 - header % 8) % 8;
    quint64 at = header + recipes.size() * kRowNumbers * 8;
    std::vector<std::array<quint64, kRowNumbers>> rows(recipes.size());
    for (size_t i = 0; i < recipes.size(); ++i) {
        const IndexEntry& e = recipes[i];
        auto& row = rows[i];
        row[kSize] = quint64(e.stamp.size);
        row[kMtime] = quint64(e.stamp.mtimeNs);
        row[kCtime] = quint64(e.stamp.ctimeNs);
        row[kInode] = e.stamp.inode;
        row[kFolder] = placeOf[i][0];
        row[kDate] = placeOf[i][1];
        row[kFileNameAt] = at;
        row[kFileNameLength] = quint64(e.fileName.size());
        at += row[kFileNameLength];
        row[kNameAt] = at;
        row[kNameLength] = quint64(names[i].size());
        at += row[kNameLength];
    }
    for (size_t i = 0; i < recipes.size(); ++i) {
        rows[i][kTextAt] = at;
        rows[i][kTextLength] = recipes[i].folded.text.size();
        rows[i][kNameEnd] = recipes[i].folded.nameEnd;
        at += rows[i][kTextLength];
    }
    const quint64 wordsAt = at + (kWordsAlign - at % kWordsAlign) % kWordsAlign;

    Writer out(fd);
    out.bytes(kMagic, 8);
    out.number(kVersion);
    out.number(recipes.size());
    out.number(wordsAt);
    out.number(words.size());
    out.number(quint64(dir_.size()));
    out.bytes(dir_);
    for (const auto* all : {&folders, &dates}) {
        out.number(all->size());
        for (const QByteArray& b : *all) {
            out.number(quint64(b.size()));
            out.bytes(b);
        }
    }
    static constexpr char kPad[kWordsAlign] = {};
    out.bytes(kPad, size_t(header - out.offset()));
    for (const auto& row : rows)
        out.bytes(reinterpret_cast<const char*>(row.data()), sizeof row);
    for (size_t i = 0; i < recipes.size(); ++i) {
        out.bytes(recipes[i].fileName);
        out.bytes(names[i]);
    }
    for (const IndexEntry& e : recipes) {
        if (stop)
            break;
        out.bytes(e.folded.text.data(), e.folded.text.size());
    }
    out.bytes(kPad, size_t(wordsAt - out.offset()));
    out.bytes(words.data(), words.size());
    std::shared_ptr<const IndexFile> file;
    if (!stop && out.finish()) {
        // The book maps a copy that has no name, so that nothing done to the file at the
        // index's name while the book is open can pull the mapped bytes away under it.
        const int copy = unnamedCopy(fd, base_.left(base_.lastIndexOf('/')));
        file = mapIndex(copy >= 0 ? copy : fd, dir_, nullptr);
        if (copy >= 0)
            ::close(copy);
    }
    ::close(fd);
    if (!file || ::rename(temp.constData(), (base_ + ".index").constData()) != 0) {
        ::unlink(temp.constData());
        return nullptr;
    }
    if (!replaced_.exchange(true))
        ::unlink((base_ + ".open").constData());
    return file;
}

} // namespace book
