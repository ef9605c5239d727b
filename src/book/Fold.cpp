#include "book/Fold.h"

#include "platform/ansi.h"
#include "platform/utf8.h"

#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <array>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace book {
namespace {

// Latin letters, ligatures and punctuation that the Latin-ASCII transliteration spells in plain
// Latin where decomposition alone does not (ł, ø, đ, ħ, ß, æ, œ, þ, dashes and quotes).
bool spelledOut(char32_t c)
{
    return (c >= 0xA0 && c <= 0x24F) || (c >= 0x1E00 && c <= 0x1EFF) ||
           (c >= 0x2000 && c <= 0x206F) || (c >= 0x2C60 && c <= 0x2C7F) ||
           (c >= 0xA720 && c <= 0xA7FF) || (c >= 0xFB00 && c <= 0xFB06);
}

icu::UnicodeString decomposedWithoutMarks(const icu::UnicodeString& s)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
    icu::UnicodeString d = U_SUCCESS(status) ? nfkd->normalize(s, status) : s;
    if (U_FAILURE(status))
        d = s;
    icu::UnicodeString out;
    for (int32_t i = 0; i < d.length();) {
        const UChar32 c = d.char32At(i);
        i += U16_LENGTH(c);
        const int8_t type = u_charType(c);
        if (type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK)
            continue;
        out.append(c);
    }
    return out;
}

std::mutex& transliteration()
{
    static std::mutex m;
    return m;
}

// Encodes in UTF-8, every white space character as one blank.
std::string utf8(const icu::UnicodeString& s)
{
    std::string out;
    for (int32_t i = 0; i < s.length();) {
        UChar32 c = s.char32At(i);
        i += U16_LENGTH(c);
        if (c == 0)
            continue;
        if (u_isUWhiteSpace(c))
            c = ' ';
        if (U_IS_SURROGATE(c))
            c = 0xFFFD;
        char buf[4];
        int32_t n = 0;
        UBool error = false;
        U8_APPEND(buf, n, 4, c, error);
        (void)error;
        out.append(buf, size_t(n));
    }
    return out;
}

// A folded code point: its bytes in the pool, or a blank.
struct Slot
{
    uint32_t offset = 0;
    uint8_t length = 0;
    bool blank = false;
};

// Speed layer 1 of 4, for the bench row "open 10,000 recipes vs grep -rl" (folding is most of an
// opening): a table lookup per character instead of ICU per character.
class Tables
{
public:
    Tables()
    {
        for (int c = 0; c < 128; ++c) {
            const std::string f = foldCodePoint(char32_t(c));
            ascii_[c] = f == " " ? kBlank : f.empty() ? kNothing : f[0];
        }
        for (int c = 0x21; c < 0x7F; ++c)
            printableIsLower_ = printableIsLower_ && ascii_[c] == char(std::tolower(c));
    }

    static Tables& instance()
    {
        static Tables tables;
        return tables;
    }

    static constexpr char kBlank = char(0x80); // no folding of ASCII gives a byte >= 0x80
    static constexpr char kNothing = char(0x81);

    const char* asciiTable() const { return ascii_.data(); }
    // Whether the folding of each printable ASCII character is its lower case.
    bool printableIsLower() const { return printableIsLower_; }

    // The slot of a basic-plane code point; its block is worked out on first use.
    const Slot& slot(char16_t c, const char*& pool)
    {
        const unsigned block = c >> 8;
        if (!ready_[block].load(std::memory_order_acquire))
            build(block);
        pool = blocks_[block]->pool.data();
        return blocks_[block]->entries[c & 0xFF];
    }

private:
    struct Block
    {
        std::array<Slot, 256> entries;
        std::string pool;
    };

    void build(unsigned block)
    {
        std::lock_guard lock(buildLock_);
        if (ready_[block].load(std::memory_order_relaxed))
            return;
        auto b = std::make_unique<Block>();
        for (unsigned i = 0; i < 256; ++i) {
            const char32_t c = (block << 8) | i;
            Slot& s = b->entries[i];
            if (U_IS_SURROGATE(c)) {
                s.offset = uint32_t(b->pool.size());
                b->pool += "\xEF\xBF\xBD";
                s.length = 3;
                continue;
            }
            const std::string f = foldCodePoint(c);
            if (f == " ") {
                s.blank = true;
                continue;
            }
            s.offset = uint32_t(b->pool.size());
            s.length = uint8_t(std::min<size_t>(f.size(), 255));
            b->pool.append(f, 0, s.length);
        }
        blocks_[block] = std::move(b);
        ready_[block].store(true, std::memory_order_release);
    }

    std::array<char, 128> ascii_{};
    bool printableIsLower_ = true;
    std::array<std::atomic<bool>, 256> ready_{};
    std::array<std::unique_ptr<Block>, 256> blocks_;
    std::mutex buildLock_;
};

} // namespace

std::string foldCodePoint(char32_t c)
{
    if (c == 0)
        return {};
    if (u_isUWhiteSpace(UChar32(c)))
        return " ";
    icu::UnicodeString s = icu::UnicodeString(UChar32(c));
    if (spelledOut(c)) {
        static std::unique_ptr<icu::Transliterator> latin = [] {
            UErrorCode status = U_ZERO_ERROR;
            std::unique_ptr<icu::Transliterator> t(icu::Transliterator::createInstance(
                icu::UnicodeString("Latin-ASCII"), UTRANS_FORWARD, status));
            return U_SUCCESS(status) ? std::move(t) : nullptr;
        }();
        if (latin) {
            std::lock_guard lock(transliteration());
            latin->transliterate(s);
        }
    }
    s = decomposedWithoutMarks(s);
    s.foldCase(U_FOLD_CASE_DEFAULT);
    s = decomposedWithoutMarks(s);
    return utf8(s);
}

namespace {

// The next character that is not ASCII, of a text of UTF-16 code units: a pair of surrogates is
// one character; a lone surrogate stands for itself (its folding is U+FFFD).
struct Utf16
{
    char32_t operator()(const char16_t*& p, const char16_t* end) const
    {
        const char16_t c = *p++;
        if (QChar::isHighSurrogate(c) && p < end && QChar::isLowSurrogate(*p))
            return QChar::surrogateToUcs4(c, *p++);
        return c;
    }
};

// ... of well-formed UTF-8 bytes, through the program's one UTF-8 decoder.
struct Utf8
{
    char32_t operator()(const unsigned char*& p, const unsigned char* end) const
    {
        return platform::utf8::nextCodePoint(p, end);
    }
};

// ... of Windows-1252 bytes.
struct Windows1252
{
    char32_t operator()(const unsigned char*& p, const unsigned char*) const
    {
        return platform::ansi::charOf(*p++);
    }
};

// Speed layer 4 of 4, for the bench row "open 10,000 recipes vs grep -rl": eight bytes at once.
// Folds eight bytes of plain text at once when they are printable ASCII with no two blanks in a
// row (nor a blank at the start after one): then folding is only lowering the capitals. False,
// with nothing written, for any other eight bytes.
inline bool foldEightPlain(const unsigned char* p, char* dst, bool afterBlank)
{
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHighs = 0x8080808080808080ULL;
    uint64_t w;
    std::memcpy(&w, p, 8);
    if (w & kHighs)
        return false; // not ASCII
    if ((w - kOnes * 0x20) & ~w & kHighs)
        return false; // a control character: a line break, a tab, a NUL
    const uint64_t del = w ^ (kOnes * 0x7F);
    if ((del - kOnes) & ~del & kHighs)
        return false;
    // Exactly the blanks: the high bit of each byte that is 0x20.
    const uint64_t x = w ^ (kOnes * 0x20);
    const uint64_t blanks = ~(((x & ~kHighs) + ~kHighs) | x | ~kHighs);
    if (blanks & (blanks << 8))
        return false; // two in a row
    if ((blanks & 0x80) && afterBlank)
        return false;
    // Each byte is below 0x80, so these sums carry into no other byte.
    const uint64_t capitals = (w + kOnes * (0x80 - 'A')) & ~(w + kOnes * (0x80 - 'Z' - 1)) & kHighs;
    w |= capitals >> 2; // 0x80 >> 2 is the bit that makes a capital small
    std::memcpy(dst, &w, 8);
    return true;
}

template <typename Unit, typename Next>
void foldUnits(std::string& out, const Unit* p, const Unit* const end, Next next)
{
    Tables& tables = Tables::instance();
    // Written through a pointer into room made beforehand: three bytes for each unit hold
    // almost every folding; a longer one makes more room. (Speed layer 2 of 4, for the bench row
    // "open 10,000 recipes vs grep -rl".)
    size_t used = out.size();
    out.resize(used + size_t(end - p) * 3 + 8);
    // Kept in locals: the compiler cannot know that writing a byte leaves the string alone.
    char* base = out.data();
    char* dst = base + used;
    char* limit = base + out.size();
    const char* const ascii = tables.asciiTable();
    const bool plain = tables.printableIsLower();
    const auto blank = [&] {
        if (dst == base || dst[-1] != ' ')
            *dst++ = ' ';
    };
    const auto room = [&](size_t n) {
        if (size_t(limit - dst) >= n)
            return;
        const size_t at = size_t(dst - base);
        out.resize(out.size() * 2 + n);
        base = out.data();
        dst = base + at;
        limit = base + out.size();
    };
    while (p < end) {
        // The common case: a run of ASCII, a byte each, without branches: every byte is
        // written, and kept unless it is a NUL or a blank after a blank. (Speed layer 3 of 4, for
        // the bench row "open 10,000 recipes vs grep -rl".)
        bool afterBlank = dst != base && dst[-1] == ' ';
        while (p < end && *p < 0x80) {
            // Bytes go eight at a time while they can; the eight that cannot, and a text of
            // UTF-16 units, one by one.
            const Unit* stop = end;
            if constexpr (sizeof(Unit) == 1) {
                if (plain) {
                    while (end - p >= 8 && foldEightPlain(p, dst, afterBlank)) {
                        p += 8;
                        dst += 8;
                        afterBlank = dst[-1] == ' ';
                    }
                    stop = end - p > 8 ? p + 8 : end;
                }
            }
            while (p < stop && *p < 0x80) {
                const char a = ascii[*p++];
                const bool isBlank = a == Tables::kBlank;
                *dst = isBlank ? ' ' : a;
                dst += (a != Tables::kNothing) & !(isBlank & afterBlank);
                afterBlank = a == Tables::kNothing ? afterBlank : isBlank;
            }
        }
        if (p == end)
            break;
        const char32_t c = next(p, end);
        const char* piece = nullptr;
        size_t length = 0;
        std::string wide;
        if (c > 0xFFFF) {
            wide = foldCodePoint(c);
            piece = wide.data();
            length = wide.size();
        } else {
            const char* pool = nullptr;
            const Slot& s = tables.slot(char16_t(c), pool);
            if (s.blank) {
                blank();
                continue;
            }
            piece = pool + s.offset;
            length = s.length;
        }
        if (length && piece[0] == ' ' && dst != base && dst[-1] == ' ') {
            ++piece;
            --length;
        }
        room(length + size_t(end - p) + 8);
        std::memcpy(dst, piece, length);
        dst += length;
    }
    out.resize(size_t(dst - base));
}

} // namespace

void appendFolded(std::string& out, QStringView text)
{
    const auto* p = reinterpret_cast<const char16_t*>(text.utf16());
    foldUnits(out, p, p + text.size(), Utf16{});
}

void appendFolded(std::string& out, QByteArrayView bytes, bool utf8)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (utf8)
        foldUnits(out, p, p + bytes.size(), Utf8{});
    else
        foldUnits(out, p, p + bytes.size(), Windows1252{});
}

std::string folded(QStringView text)
{
    std::string out;
    appendFolded(out, text);
    return out;
}

} // namespace book
