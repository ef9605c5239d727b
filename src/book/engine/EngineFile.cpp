// The engine as bytes: what it holds for the words and the pieces of its recipes, written so that
// an opening can take it back instead of indexing every recipe again.
//
//   "MJLWORDS", the format (4 bytes), a checksum of all that follows (8 bytes), then
//   the numbers given so far and the id of each, the live numbers (a bitmap),
//   for each shard: its words' text, then each word's posting and name posting,
//   the pieces held: their count, then each piece's number and two postings.
// A posting is a byte (0 nothing, 1 one number, 2 a bitmap) and the number or the bitmap's size
// and bytes in their portable form. Integers are little-endian.

#include "book/engine/Engine.h"

#include <cstring>

namespace book::engine {
namespace {

constexpr char kMagic[8] = {'M', 'J', 'L', 'W', 'O', 'R', 'D', 'S'};
constexpr size_t kHeader = 8 + 4 + 8;

uint64_t checksum(std::string_view bytes)
{
    // FNV-1a over words of eight bytes, then over the bytes left.
    uint64_t h = 0xcbf29ce484222325ull;
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t w;
        std::memcpy(&w, bytes.data() + i, 8);
        h = (h ^ w) * 0x100000001b3ull;
    }
    for (; i < bytes.size(); ++i)
        h = (h ^ uint8_t(bytes[i])) * 0x100000001b3ull;
    return h;
}

void put32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += char(v >> (8 * i));
}

void put64(std::string& out, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out += char(v >> (8 * i));
}

void putBitmap(std::string& out, const roaring_bitmap_t* b)
{
    const size_t size = roaring_bitmap_portable_size_in_bytes(b);
    put32(out, uint32_t(size));
    const size_t at = out.size();
    out.resize(at + size);
    roaring_bitmap_portable_serialize(b, out.data() + at);
}

void putPosting(std::string& out, const Posting& p)
{
    if (p.many()) {
        out += char(2);
        putBitmap(out, p.many());
    } else if (p.one() != Posting::kNone) {
        out += char(1);
        put32(out, p.one());
    } else {
        out += char(0);
    }
}

// Reads what the writers above wrote; once anything is out of bounds, every read fails.
class Reader
{
public:
    explicit Reader(std::string_view in) : in_(in) {}
    bool ok() const { return ok_; }
    bool atEnd() const { return ok_ && at_ == in_.size(); }

    uint32_t get32()
    {
        const std::string_view b = take(4);
        uint32_t v = 0;
        for (size_t i = 0; i < b.size(); ++i)
            v |= uint32_t(uint8_t(b[i])) << (8 * i);
        return v;
    }
    std::string_view take(size_t n)
    {
        if (!ok_ || n > in_.size() - at_) {
            ok_ = false;
            return {};
        }
        at_ += n;
        return in_.substr(at_ - n, n);
    }
    // A bitmap whose numbers are all below `limit`.
    Bitmap bitmap(uint32_t limit)
    {
        const std::string_view b = take(get32());
        if (!ok_)
            return {};
        Bitmap out(roaring_bitmap_portable_deserialize_safe(b.data(), b.size()));
        if (!out || roaring_bitmap_portable_deserialize_size(b.data(), b.size()) != b.size() ||
            (!roaring_bitmap_is_empty(out.get()) && roaring_bitmap_maximum(out.get()) >= limit)) {
            ok_ = false;
            return {};
        }
        return out;
    }
    bool posting(Posting& p, uint32_t limit)
    {
        const std::string_view kind = take(1);
        if (!ok_)
            return false;
        if (kind[0] == 2) {
            Bitmap b = bitmap(limit);
            p.assign(std::move(b), Posting::kNone);
        } else if (kind[0] == 1) {
            const uint32_t one = get32();
            ok_ = ok_ && one < limit;
            p.assign({}, one);
        } else {
            ok_ = ok_ && kind[0] == 0;
        }
        return ok_;
    }

private:
    std::string_view in_;
    size_t at_ = 0;
    bool ok_ = true;
};

} // namespace

std::string Engine::save()
{
    settle();
    std::string out(kMagic, sizeof kMagic);
    put32(out, kFormat);
    put64(out, 0); // the checksum, once the rest is written
    put32(out, uint32_t(idOf_.size()));
    for (int id : idOf_)
        put32(out, uint32_t(id));
    putBitmap(out, live_.get());
    for (const Shard& shard : shards_) {
        const std::string_view words = shard.words.text();
        put32(out, uint32_t(words.size()));
        out.append(words);
        for (uint32_t w = 0; w < shard.words.size(); ++w) {
            putPosting(out, shard.text[w]);
            putPosting(out, shard.name[w]);
        }
    }
    std::vector<uint32_t> held;
    for (uint32_t g = 0; g < gramText_.size(); ++g) {
        if (gramText_[g] || gramName_[g])
            held.push_back(g);
    }
    put32(out, uint32_t(held.size()));
    for (uint32_t g : held) {
        put32(out, g);
        for (const Bitmap* b : {&gramText_[g], &gramName_[g]}) {
            out += char(*b ? 1 : 0);
            if (*b)
                putBitmap(out, b->get());
        }
    }
    const uint64_t sum = checksum(std::string_view(out).substr(kHeader));
    std::string sumBytes;
    put64(sumBytes, sum);
    out.replace(12, 8, sumBytes);
    return out;
}

bool Engine::load(std::string_view bytes)
{
    if (bytes.size() < kHeader || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return false;
    Reader header(bytes.substr(8, 12));
    if (header.get32() != kFormat)
        return false;
    uint64_t sum = header.get32();
    sum |= uint64_t(header.get32()) << 32;
    if (checksum(bytes.substr(kHeader)) != sum)
        return false;

    Reader in(bytes.substr(kHeader));
    const uint32_t numbers = in.get32();
    if (!in.ok() || numbers > (bytes.size() - kHeader) / 4)
        return false;
    std::vector<int> idOf(numbers);
    for (uint32_t n = 0; n < numbers; ++n)
        idOf[n] = int(in.get32());
    Bitmap live = in.bitmap(numbers);
    if (!in.ok())
        return false;
    // Each live number's id: not negative, no two the same, and small, as ids that are taken
    // again are.
    std::vector<uint32_t> numberOf;
    bool unique = true;
    for (uint32_t n : numbersOf(live.get())) {
        const int id = idOf[n];
        if (id < 0 || size_t(id) > size_t(numbers) * 4 + 1024) {
            unique = false;
            break;
        }
        if (size_t(id) >= numberOf.size())
            numberOf.resize(size_t(id) + 1, Posting::kNone);
        if (numberOf[size_t(id)] != Posting::kNone) {
            unique = false;
            break;
        }
        numberOf[size_t(id)] = n;
    }
    if (!unique)
        return false;

    std::array<Shard, kShards> shards;
    for (Shard& shard : shards) {
        if (!shard.words.fromText(in.take(in.get32())) || !in.ok())
            return false;
        shard.text.resize(shard.words.size());
        shard.name.resize(shard.words.size());
        for (uint32_t w = 0; w < shard.words.size(); ++w) {
            if (!in.posting(shard.text[w], numbers) || !in.posting(shard.name[w], numbers))
                return false;
        }
    }
    std::vector<Bitmap> gramText(gramText_.size()), gramName(gramName_.size());
    const uint32_t held = in.get32();
    for (uint32_t i = 0; i < held && in.ok(); ++i) {
        const uint32_t g = in.get32();
        if (g >= gramText.size() || gramText[g] || gramName[g])
            return false;
        for (Bitmap* b : {&gramText[g], &gramName[g]}) {
            const std::string_view kind = in.take(1);
            if (in.ok() && kind[0] == 1)
                *b = in.bitmap(numbers);
            else if (in.ok() && kind[0] != 0)
                return false;
        }
    }
    if (!in.atEnd())
        return false;

    waiting_.clear();
    waitingBytes_ = 0;
    forget();
    shards_ = std::move(shards);
    gramText_ = std::move(gramText);
    gramName_ = std::move(gramName);
    live_ = std::move(live);
    idOf_ = std::move(idOf);
    numberOf_ = std::move(numberOf);
    dead_ = numbers - uint32_t(roaring_bitmap_get_cardinality(live_.get()));
    return true;
}

} // namespace book::engine
