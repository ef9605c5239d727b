#include "recovery/Record.h"

#include "recipe/RecipeFile.h"

#include <QCryptographicHash>
#include <QFile>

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
            if (c < '0' || c > '9') {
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
    const QByteArrayView recipeBytes = c.counted();
    if (!c.ok() || !c.atEnd() || bound > 1)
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
