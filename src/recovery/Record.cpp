#include "recovery/Record.h"

#include "recipe/RecipeFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <limits>

namespace recovery {
namespace {

constexpr QByteArrayView kMark("MJLRECOVERY ");
constexpr int kVersion = 1;
constexpr qsizetype kHashHex = 64;
// The longest number a line holds: a length within kMostRecordBytes, or a time.
constexpr qsizetype kMostDigits = 19;

QByteArray hashOf(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Reads the parts of a file in order; any part out of place makes the whole file bad.
class Cursor
{
public:
    explicit Cursor(QByteArrayView bytes) : bytes_(bytes) {}

    bool ok() const { return ok_; }
    bool atEnd() const { return at_ == bytes_.size(); }

    // A line's bytes, without its LF.
    QByteArrayView line()
    {
        const qsizetype eol = ok_ ? bytes_.indexOf('\n', at_) : -1;
        if (eol < 0) {
            ok_ = false;
            return {};
        }
        const QByteArrayView out = bytes_.sliced(at_, eol - at_);
        at_ = eol + 1;
        return out;
    }

    // A line of decimal digits only, no sign, no blanks.
    qint64 number()
    {
        const QByteArrayView digits = line();
        if (digits.isEmpty() || digits.size() > kMostDigits) {
            ok_ = false;
            return 0;
        }
        qint64 value = 0;
        for (char c : digits) {
            if (c < '0' || c > '9' ||
                value > (std::numeric_limits<qint64>::max() - (c - '0')) / 10) {
                ok_ = false;
                return 0;
            }
            value = value * 10 + (c - '0');
        }
        return value;
    }

    // A length on a line of its own, then that many bytes and a LF.
    QByteArrayView counted()
    {
        const qint64 size = number();
        if (!ok_ || size > bytes_.size() - at_ - 1) {
            ok_ = false;
            return {};
        }
        const QByteArrayView out = bytes_.sliced(at_, qsizetype(size));
        at_ += qsizetype(size);
        if (bytes_[at_] != '\n')
            ok_ = false;
        ++at_;
        return out;
    }

private:
    QByteArrayView bytes_;
    qsizetype at_ = 0;
    bool ok_ = true;
};

void appendNumber(QByteArray& out, qint64 n)
{
    out += QByteArray::number(n);
    out += '\n';
}

// Whether the form holds every number of the stamp (it has no room for a time before 1970). A
// stamp it cannot hold is left out, and a Save of the recovered recipe then asks.
bool writable(const recipe::watch::DiskStamp& s)
{
    return s.size >= 0 && s.modifiedNs >= 0 && s.changedNs >= 0 && s.hash.size() == 32 &&
           quint64(s.device) <= quint64(std::numeric_limits<qint64>::max()) &&
           quint64(s.inode) <= quint64(std::numeric_limits<qint64>::max());
}

void appendCounted(QByteArray& out, const QByteArray& bytes)
{
    out += QByteArray::number(bytes.size());
    out += '\n';
    out += bytes;
    out += '\n';
}

} // namespace

QByteArray encodeRecord(const Record& record)
{
    QByteArray out;
    out += kMark.toByteArray() + QByteArray::number(kVersion) + '\n';
    out += QByteArray::number(record.typedAt) + '\n';
    out += record.bound ? "1\n" : "0\n";
    appendCounted(out, QFile::encodeName(record.path));
    if (record.known && writable(*record.known)) {
        const recipe::watch::DiskStamp& k = *record.known;
        out += "1\n";
        for (qint64 n : {qint64(k.device), qint64(k.inode), k.size, k.modifiedNs, k.changedNs})
            appendNumber(out, n);
        out += k.hash.toHex() + '\n';
    } else {
        out += "0\n";
    }
    appendCounted(out, recipe::recipeBytes(record.fields));
    out += hashOf(out) + '\n';
    return out;
}

std::optional<Record> decodeRecord(QByteArrayView bytes, ReadOutcome& outcome)
{
    outcome = ReadOutcome::Damaged;
    if (bytes.size() > kMostRecordBytes || !bytes.startsWith(kMark))
        return std::nullopt;
    // The version first: a later form may lay out the rest, the checksum included, otherwise.
    Cursor head(bytes.sliced(kMark.size()));
    const qint64 version = head.number();
    if (!head.ok())
        return std::nullopt;
    if (version != kVersion) {
        if (version > kVersion)
            outcome = ReadOutcome::LaterVersion;
        return std::nullopt;
    }
    const qsizetype hashAt = bytes.size() - kHashHex - 1;
    if (hashAt < 0 || bytes.back() != '\n')
        return std::nullopt;
    const QByteArrayView body = bytes.first(hashAt);
    if (bytes.sliced(hashAt, kHashHex).compare(hashOf(body)) != 0)
        return std::nullopt;

    Cursor c(body);
    c.line(); // the mark and version, read above
    Record record;
    record.typedAt = c.number();
    const qint64 bound = c.number();
    const QByteArrayView path = c.counted();
    const qint64 hasStamp = c.number();
    if (hasStamp == 1) {
        recipe::watch::DiskStamp k;
        k.device = dev_t(c.number());
        k.inode = ino_t(c.number());
        k.size = c.number();
        k.modifiedNs = c.number();
        k.changedNs = c.number();
        const QByteArrayView hex = c.line();
        k.hash = QByteArray::fromHex(hex.toByteArray());
        if (hex.size() != 64 || hex.compare(k.hash.toHex()) != 0)
            return std::nullopt;
        record.known = k;
    }
    const QByteArrayView recipeBytes = c.counted();
    if (!c.ok() || !c.atEnd() || bound > 1 || hasStamp > 1)
        return std::nullopt;
    if (recipe::parseRecipe(recipeBytes.toByteArray(), record.fields) !=
        recipe::ReadOutcome::Loaded)
        return std::nullopt;
    record.bound = bound == 1;
    record.path = QFile::decodeName(path.toByteArray());
    outcome = ReadOutcome::Read;
    return record;
}

} // namespace recovery
