// The recipe reader: parseRecipe over bytes in memory against a plain reference reader written
// from the format's rules; readRecipe over a memfd and over a pipe fed in packets of every size,
// which must read exactly what parseRecipe reads; and what loads is written and read back
// unchanged.

#include "Check.h"

#include "platform/IoError.h"
#include "platform/ansi.h"
#include "recipe/RecipeFile.h"

#include <QStringList>
#include <algorithm>
#include <fcntl.h>
#include <optional>
#include <sys/mman.h>
#include <unistd.h>

using recipe::ReadOutcome;
using recipe::RecipeFields;

namespace {

// The reference: one byte at a time; past the end, or from a byte 26 on, every read gives 26.
class Bytes
{
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    int next()
    {
        if (i_ >= size_ || data_[i_] == 26) {
            i_ = size_;
            return 26;
        }
        return data_[i_++];
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t i_ = 0;
};

QString shownPart(const QByteArray& raw)
{
    return platform::ansi::decode(raw.left(raw.indexOf('\0') < 0 ? raw.size() : raw.indexOf('\0')));
}

std::optional<QStringList> reference(const uint8_t* data, size_t size)
{
    Bytes in(data, size);
    QByteArray date;
    int units = 0;
    for (;;) {
        if (units == 49)
            return std::nullopt; // the date did not close within 49 reads
        const int b = in.next();
        ++units;
        if (b == 26)
            return std::nullopt;
        if (b != 0) {
            date += char(b);
            continue;
        }
        const int c = in.next();
        if (c == 26)
            return std::nullopt;
        if (c == 0)
            break;
        date += '\0';
        date += char(c);
    }
    QStringList fields{shownPart(date)};
    for (int f = 0; f < 4; ++f) {
        QByteArray raw;
        for (;;) {
            const int b = in.next();
            if (b == 26)
                break;
            if (b != 0) {
                raw += char(b);
                continue;
            }
            const int c = in.next();
            if (c == 0 || c == 26)
                break;
            raw += '\0';
            raw += char(c);
        }
        fields << shownPart(raw);
    }
    return fields;
}

QStringList listOf(const RecipeFields& f)
{
    return {f.date, f.name, f.ingredients, f.directions, f.from};
}

std::optional<QStringList> readFd(int fd)
{
    RecipeFields f;
    if (recipe::readRecipe(fd, f) != ReadOutcome::Loaded)
        return std::nullopt;
    return listOf(f);
}

std::optional<QStringList> viaMemfd(const QByteArray& bytes)
{
    const int fd = ::memfd_create("recipe", MFD_CLOEXEC);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size());
    FUZZ_CHECK(::lseek(fd, 0, SEEK_SET) == 0);
    auto got = readFd(fd);
    ::close(fd);
    return got;
}

// A pipe in packet mode: each read returns at most one write, so the reader sees the bytes in
// exactly these pieces and every buffer boundary is reached deterministically.
std::optional<QStringList> viaPipe(const QByteArray& bytes, size_t piece)
{
    int fds[2];
    FUZZ_CHECK(::pipe2(fds, O_DIRECT | O_CLOEXEC) == 0);
    // One page slot per packet: make room for all of them, so writing never blocks.
    const size_t packets = (size_t(bytes.size()) + piece - 1) / piece;
    const long wanted = long(std::max<size_t>(packets, 16)) * 4096;
    if (::fcntl(fds[1], F_SETPIPE_SZ, wanted) < wanted) {
        ::close(fds[0]);
        ::close(fds[1]);
        return viaMemfd(bytes); // more packets than a pipe may hold here
    }
    for (qsizetype at = 0; at < bytes.size(); at += qsizetype(piece)) {
        const size_t n = std::min<size_t>(piece, size_t(bytes.size() - at));
        FUZZ_CHECK(::write(fds[1], bytes.constData() + at, n) == ssize_t(n));
    }
    ::close(fds[1]);
    auto got = readFd(fds[0]);
    ::close(fds[0]);
    return got;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    RecipeFields fields;
    const ReadOutcome outcome = recipe::parseRecipe(bytes, fields);
    const std::optional<QStringList> expected = reference(data, size);
    FUZZ_CHECK((outcome == ReadOutcome::Loaded) == expected.has_value());
    if (expected)
        FUZZ_CHECK(listOf(fields) == *expected);

    FUZZ_CHECK(viaMemfd(bytes) == expected);
    // Pieces of 1 to 4096 bytes, chosen by the input's length and last byte, capped so that a
    // pipe can hold them.
    size_t piece = size ? 1 + (data[size - 1] * 131u + size) % 4096 : 1;
    piece = std::max(piece, (size + 255) / 256);
    piece = std::min<size_t>(piece, 4096);
    FUZZ_CHECK(viaPipe(bytes, piece) == expected);

    if (expected) {
        // What loaded holds only characters a file carries back: written and read again, it
        // is the same.
        for (const QString& field : *expected) {
            for (QChar c : field)
                FUZZ_CHECK(platform::ansi::fieldChar(c));
        }
        FUZZ_CHECK(fields.date.size() <= 48);
        RecipeFields again;
        FUZZ_CHECK(recipe::parseRecipe(recipe::recipeBytes(fields), again) == ReadOutcome::Loaded);
        FUZZ_CHECK(listOf(again) == *expected);
    }
    return 0;
}
