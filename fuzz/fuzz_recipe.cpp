// The recipe reader: parseRecipe over bytes in memory against a plain reference reader written
// from the format's rules, in both forms (Windows-1252, and UTF-8 behind the byte-order mark,
// read a code point at a time); readRecipe over a memfd and over a pipe fed in packets of every
// size, which must read exactly what parseRecipe reads; and what loads is written and read back
// unchanged.

#include "Check.h"

#include "Utf8Reference.h"

#include "platform/FieldText.h"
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

// The reference: one character at a time, a byte in Windows-1252 and a code point behind the
// byte-order mark; past the end, or from a byte 26 on, every read gives 26. -1: bytes that are
// not UTF-8.
class Chars
{
public:
    Chars(const uint8_t* data, size_t size)
        : data_(data), size_(size),
          utf8_(size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF)
    {
        if (utf8_)
            i_ = 3;
    }
    long next()
    {
        if (i_ >= size_ || data_[i_] == 26) {
            i_ = size_;
            return 26;
        }
        if (!utf8_)
            return data_[i_++];
        const std::optional<char32_t> c = fuzz::nextCodePoint(data_, size_, i_);
        return c ? long(*c) : -1;
    }
    // What the window shows of a field: the characters before its first NUL.
    QString shown(const std::u32string& raw) const
    {
        const std::u32string part = raw.substr(0, raw.find(U'\0'));
        if (utf8_)
            return fuzz::fromCodePoints(part);
        QByteArray bytes;
        for (char32_t c : part)
            bytes += char(c);
        return platform::ansi::decode(bytes);
    }

private:
    const uint8_t* data_;
    size_t size_;
    bool utf8_;
    size_t i_ = 0;
};

std::optional<QStringList> reference(const uint8_t* data, size_t size)
{
    Chars in(data, size);
    std::u32string date;
    int units = 0;
    for (;;) {
        if (units == 49)
            return std::nullopt; // the date did not close within 49 reads
        const long b = in.next();
        ++units;
        if (b == 26 || b < 0)
            return std::nullopt;
        if (b != 0) {
            date += char32_t(b);
            continue;
        }
        const long c = in.next();
        if (c == 26 || c < 0)
            return std::nullopt;
        if (c == 0)
            break;
        date += U'\0';
        date += char32_t(c);
    }
    QStringList fields{in.shown(date)};
    for (int f = 0; f < 4; ++f) {
        std::u32string raw;
        for (;;) {
            const long b = in.next();
            if (b < 0)
                return std::nullopt;
            if (b == 26)
                break;
            if (b != 0) {
                raw += char32_t(b);
                continue;
            }
            const long c = in.next();
            if (c < 0)
                return std::nullopt;
            if (c == 0 || c == 26)
                break;
            raw += U'\0';
            raw += char32_t(c);
        }
        fields << in.shown(raw);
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
    if (expected && listOf(fields) != *expected) {
        for (int i = 0; i < 5; ++i)
            fprintf(stderr, "field %d [%s], reference [%s]\n", i + 1,
                    fuzz::shown(listOf(fields)[i]).constData(),
                    fuzz::shown(expected->at(i)).constData());
        FUZZ_CHECK(!"parseRecipe reads what the reference reads");
    }

    // Split into the fields' bytes, as the recipe book reads: the same files load, with the
    // same text.
    recipe::RecipeBytes split;
    FUZZ_CHECK((recipe::splitRecipe(bytes, split) == ReadOutcome::Loaded) == expected.has_value());
    if (expected) {
        int i = 0;
        for (const QByteArray* field : split.inFileOrder())
            FUZZ_CHECK(recipe::fieldText(*field, split.utf8) == expected->at(i++));
    }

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
        for (const QString& field : *expected)
            FUZZ_CHECK(platform::keptText(field, platform::FieldChars::Any, false) == field);
        FUZZ_CHECK(platform::codePoints(fields.date) <= recipe::kDateMostCharacters);
        const QByteArray written = recipe::recipeBytes(fields);
        RecipeFields again;
        FUZZ_CHECK(recipe::parseRecipe(written, again) == ReadOutcome::Loaded);
        FUZZ_CHECK(listOf(again) == *expected);
        // Written in UTF-8 exactly when Windows-1252 lacks a character, or when its bytes would
        // begin as the mark does.
        bool windows1252 = !expected->at(0).startsWith(QStringLiteral("\u00EF\u00BB\u00BF"));
        for (const QString& field : *expected) {
            for (QChar c : field)
                windows1252 = windows1252 && platform::ansi::representable(c);
        }
        FUZZ_CHECK(written.startsWith("\xEF\xBB\xBF") == !windows1252);
    }
    return 0;
}
