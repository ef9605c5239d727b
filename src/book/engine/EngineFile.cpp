// The engine as bytes: what it holds for the words and the pieces of its recipes, written so that
// an opening can take it back instead of indexing every recipe again.
//
//   "MJLWORDS", the format (4 bytes), a checksum of the head (8 bytes), then the head:
//     the numbers given so far and the id of each, the live numbers (a bitmap),
//     the count of the parts that follow, and each part's size and checksum (8 bytes each);
//   then the parts, one for each shard: its words' text, then each word's posting and name
//   posting; one for the pieces held: their count, then each piece's number and two postings;
//   and a last one for the pairs of common words: whether they are chosen (a byte), the first
//   number they cover, the words (their count, then each one's size and bytes), each pair's
//   posting.
// A posting is a byte (0 nothing, 1 one number, 2 a bitmap) and the number or the bitmap's size
// and bytes in their portable form. Integers are little-endian. The parts are written and read
// side by side, one thread each.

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
    std::string_view rest() const { return ok_ ? in_.substr(at_) : std::string_view(); }

    uint32_t get32()
    {
        const std::string_view b = take(4);
        uint32_t v = 0;
        for (size_t i = 0; i < b.size(); ++i)
            v |= uint32_t(uint8_t(b[i])) << (8 * i);
        return v;
    }
    uint64_t get64()
    {
        const uint64_t low = get32();
        return low | uint64_t(get32()) << 32;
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

std::string Engine::save(const std::function<int(int)>& savedId)
{
    settle();
    // The ids as saved; a recipe left out is saved as removed.
    std::vector<int> ids(idOf_.size(), 0);
    Bitmap live = copyOf(live_.get());
    for (uint32_t n : numbersOf(live_.get())) {
        ids[n] = savedId ? savedId(idOf_[n]) : idOf_[n];
        if (ids[n] < 0) {
            ids[n] = 0;
            roaring_bitmap_remove(live.get(), n);
        }
    }

    std::vector<std::string> parts(kShards + 2);
    spread(
        parts.size(),
        [&](size_t p) {
            std::string& out = parts[p];
            if (p < kShards) {
                const Shard& shard = shards_[p];
                const std::string_view words = shard.words.text();
                put32(out, uint32_t(words.size()));
                out.append(words);
                for (uint32_t w = 0; w < shard.words.size(); ++w) {
                    putPosting(out, shard.text[w]);
                    putPosting(out, shard.name[w]);
                }
                return;
            }
            if (p == kShards + 1) {
                out += char(pairs_.chosen() ? 1 : 0);
                put32(out, pairs_.from());
                put32(out, pairs_.count());
                for (uint32_t w = 0; w < pairs_.count(); ++w) {
                    put32(out, uint32_t(pairs_.word(w).size()));
                    out += pairs_.word(w);
                }
                for (uint32_t pair = 0; pair < Pairs::kPairs; ++pair)
                    putPosting(out, pairs_.posting(pair));
                return;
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
        },
        ids.size());

    std::string head;
    put32(head, uint32_t(ids.size()));
    for (int id : ids)
        put32(head, uint32_t(id));
    putBitmap(head, live.get());
    put32(head, uint32_t(parts.size()));
    size_t total = kHeader + head.size();
    for (const std::string& part : parts) {
        put64(head, part.size());
        put64(head, checksum(part));
        total += 16 + part.size();
    }
    std::string out(kMagic, sizeof kMagic);
    out.reserve(total);
    put32(out, kFormat);
    put64(out, checksum(head));
    out += head;
    for (std::string& part : parts) {
        out += part;
        part = std::string();
    }
    return out;
}

bool Engine::load(std::string_view bytes)
{
    waitForStep();
    if (bytes.size() < kHeader || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return false;
    Reader header(bytes.substr(8, 12));
    if (header.get32() != kFormat)
        return false;
    const uint64_t sum = header.get64();

    Reader in(bytes.substr(kHeader));
    const uint32_t numbers = in.get32();
    if (!in.ok() || numbers > (bytes.size() - kHeader) / 4)
        return false;
    std::vector<int> idOf(numbers);
    for (uint32_t n = 0; n < numbers; ++n)
        idOf[n] = int(in.get32());
    Bitmap live = in.bitmap(numbers);
    const uint32_t count = in.get32();
    if (!in.ok() || count != kShards + 2)
        return false;
    struct Part
    {
        std::string_view bytes;
        uint64_t size = 0, sum = 0;
    };
    std::vector<Part> parts(count);
    for (Part& part : parts) {
        part.size = in.get64();
        part.sum = in.get64();
    }
    const std::string_view rest = in.rest();
    if (!in.ok() || checksum(bytes.substr(kHeader, bytes.size() - kHeader - rest.size())) != sum)
        return false;
    size_t at = 0;
    for (Part& part : parts) {
        if (part.size > rest.size() - at)
            return false;
        part.bytes = rest.substr(at, size_t(part.size));
        at += part.bytes.size();
    }
    if (at != rest.size())
        return false;

    // Each live number's id: not negative, no two the same, and small, as ids that are taken
    // again are.
    std::vector<uint32_t> numberOf;
    for (uint32_t n : numbersOf(live.get())) {
        const int id = idOf[n];
        if (id < 0 || size_t(id) > size_t(numbers) * 4 + 1024)
            return false;
        if (size_t(id) >= numberOf.size())
            numberOf.resize(size_t(id) + 1, Posting::kNone);
        if (numberOf[size_t(id)] != Posting::kNone)
            return false;
        numberOf[size_t(id)] = n;
    }

    std::array<Shard, kShards> shards;
    std::vector<Bitmap> gramText(gramText_.size()), gramName(gramName_.size());
    Pairs pairs;
    std::vector<char> good(count, 0);
    spread(
        count,
        [&](size_t p) {
            if (checksum(parts[p].bytes) != parts[p].sum)
                return;
            Reader part(parts[p].bytes);
            if (p < kShards) {
                Shard& shard = shards[p];
                if (!shard.words.fromText(part.take(part.get32())) || !part.ok())
                    return;
                shard.text.resize(shard.words.size());
                shard.name.resize(shard.words.size());
                for (uint32_t w = 0; w < shard.words.size(); ++w) {
                    if (!part.posting(shard.text[w], numbers) ||
                        !part.posting(shard.name[w], numbers))
                        return;
                }
                good[p] = part.atEnd();
                return;
            }
            if (p == kShards + 1) {
                const std::string_view chosen = part.take(1);
                const uint32_t from = part.get32();
                const uint32_t words = part.get32();
                if (!part.ok() || words > Pairs::kWords)
                    return;
                std::vector<std::string> common;
                for (uint32_t w = 0; w < words && part.ok(); ++w)
                    common.emplace_back(part.take(part.get32()));
                std::vector<Posting> postings(Pairs::kPairs);
                for (Posting& posting : postings) {
                    if (!part.posting(posting, numbers))
                        return;
                }
                good[p] =
                    part.atEnd() && (chosen[0] == 0 || chosen[0] == 1) &&
                    pairs.restore(chosen[0] == 1, std::move(common), from, std::move(postings));
                return;
            }
            const uint32_t held = part.get32();
            for (uint32_t i = 0; i < held && part.ok(); ++i) {
                const uint32_t g = part.get32();
                if (g >= gramText.size() || gramText[g] || gramName[g])
                    return;
                for (Bitmap* b : {&gramText[g], &gramName[g]}) {
                    const std::string_view kind = part.take(1);
                    if (part.ok() && kind[0] == 1)
                        *b = part.bitmap(numbers);
                    else if (part.ok() && kind[0] != 0)
                        return;
                }
            }
            good[p] = part.atEnd();
        },
        numbers);
    if (std::find(good.begin(), good.end(), 0) != good.end())
        return false;

    waiting_.clear();
    waitingBytes_ = 0;
    forget();
    shards_ = std::move(shards);
    gramText_ = std::move(gramText);
    gramName_ = std::move(gramName);
    pairs_ = std::move(pairs);
    live_ = std::move(live);
    idOf_ = std::move(idOf);
    numberOf_ = std::move(numberOf);
    dead_ = numbers - uint32_t(roaring_bitmap_get_cardinality(live_.get()));
    return true;
}

} // namespace book::engine
