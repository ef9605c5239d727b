// Taking recipes in and out: a recipe added waits, with its text, until enough wait or a
// search needs them; then they are taken apart on all cores and each shard adds its words' and
// pieces' numbers at once. A removal clears the recipe's live bit; a purge now and then drops
// the removed ones' bits from every bitmap.

#include "book/engine/EngineParts.h"

#include <algorithm>
#include <bit>

namespace book::engine {
namespace {

// Recipes taken apart at once: what waits for the index stays small.
constexpr size_t kChunk = 2048;
// Recipes are indexed once this much text waits, so that waiting costs little memory.
constexpr size_t kWaitAtMost = size_t(8) << 20;
// The most room for one recipe's words that a thread keeps between recipes (a recipe of 64 KB).
constexpr size_t kTableKept = size_t(1) << 16;
// A purge once this many removed recipes, and a quarter of the live ones, linger in the bitmaps.
constexpr size_t kPurgeFrom = 4096;
// The common words are the ones most of these first recipes hold.
constexpr size_t kPairsSample = 512;
// And are chosen once this many are indexed at once (a book made by hand is checked in its
// texts until then).
constexpr size_t kPairsFrom = 16;

// Calls f(word, inName, afterBlank) for every word of `text`, the empty ones between two
// separators too; afterBlank: the word follows the one before with a blank between.
template <typename F> void eachWord(std::string_view text, F&& f)
{
    size_t start = 0;
    bool inName = true, afterBlank = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!separator(text[i]))
            continue;
        f(text.substr(start, i - start), inName, afterBlank);
        afterBlank = text[i] == ' ';
        if (text[i] == '\0')
            inName = false;
        start = i + 1;
    }
    if (start < text.size())
        f(text.substr(start), inName, afterBlank);
}

// Calls f(gram) for every piece of one or two bytes of `word`.
template <typename F> void eachGram(std::string_view word, F&& f)
{
    for (size_t i = 0; i < word.size(); ++i) {
        const auto a = uint8_t(word[i]);
        f(uint32_t(a));
        if (i + 1 < word.size())
            f(256 + uint32_t(a) * 256 + uint8_t(word[i + 1]));
    }
}

void addTo(Bitmap& b, uint32_t id)
{
    if (!b)
        b = emptyBitmap();
    roaring_bitmap_add(b.get(), id);
}

} // namespace

struct Engine::Scan
{
    struct Word
    {
        std::string_view text;
        uint64_t hash;
        bool inName;
    };
    std::vector<Word> words;                // distinct, by shard
    std::array<uint32_t, kShards + 1> from; // where each shard's words start
    std::vector<uint32_t> grams, nameGrams; // distinct
    std::vector<uint16_t> pairs;            // distinct pairs of common words
};

namespace {

// What one thread needs to take a recipe apart, kept between recipes.
struct Scratch
{
    std::vector<uint64_t> table; // (stamp << 32) | (word + 1)
    uint32_t stamp = 0;
    std::vector<uint64_t> seen, seenInName; // bits by gram
    std::vector<uint64_t> seenPairs;        // bits by pair
};

} // namespace

void Engine::add(int id, std::string_view text)
{
    if (id < 0)
        return;
    remove(id);
    if (size_t(id) >= numberOf_.size())
        numberOf_.resize(size_t(id) + 1, kNone);
    const auto number = uint32_t(idOf_.size());
    numberOf_[size_t(id)] = number;
    idOf_.push_back(id);
    waiting_.emplace_back(number, std::string(text));
    waitingBytes_ += text.size();
    roaring_bitmap_add(live_.get(), number);
    forget();
    if (waitingBytes_ > kWaitAtMost)
        settle();
}

void Engine::remove(int id)
{
    if (!has(id))
        return;
    const uint32_t number = numberOf_[size_t(id)];
    numberOf_[size_t(id)] = kNone;
    roaring_bitmap_remove(live_.get(), number);
    forget();
    // Numbers wait in the order they were given.
    const auto w = std::lower_bound(waiting_.begin(), waiting_.end(), number,
                                    [](const auto& a, uint32_t n) { return a.first < n; });
    if (w != waiting_.end() && w->first == number) {
        waitingBytes_ -= w->second.size();
        w->second = std::string();
        return;
    }
    if (++dead_ >= kPurgeFrom && dead_ * 4 >= roaring_bitmap_get_cardinality(live_.get()))
        purge();
}

void Engine::purge()
{
    spread(kShards, [&](size_t sh) {
        for (auto* postings : {&shards_[sh].text, &shards_[sh].name}) {
            for (Posting& p : *postings)
                p.keep(live_.get());
        }
        for (uint32_t g = uint32_t(sh); g < kGrams; g += kShards) {
            for (Bitmap* b : {&gramText_[g], &gramName_[g]}) {
                if (*b)
                    roaring_bitmap_and_inplace(b->get(), live_.get());
            }
        }
        for (uint32_t pair = uint32_t(sh); pair < Pairs::kPairs; pair += kShards)
            pairs_.posting(pair).keep(live_.get());
    });
    dead_ = 0;
}

void Engine::settle()
{
    // The common words, from the first many recipes indexed at once.
    if (!pairs_.chosen() && waiting_.size() >= kPairsFrom) {
        std::vector<std::string_view> sample;
        for (size_t k = 0; k < waiting_.size() && sample.size() < kPairsSample; ++k) {
            if (roaring_bitmap_contains(live_.get(), waiting_[k].first))
                sample.push_back(waiting_[k].second);
        }
        if (sample.size() >= kPairsFrom)
            pairs_.choose(sample, waiting_.front().first);
    }
    for (size_t from = 0; from < waiting_.size(); from += kChunk)
        settleChunk(from, std::min(waiting_.size(), from + kChunk));
    waiting_.clear();
    waiting_.shrink_to_fit();
    waitingBytes_ = 0;
}

void Engine::settleChunk(size_t from, size_t to)
{
    const size_t n = to - from;
    std::vector<Scan> scans(n);

    // Each recipe taken apart on its own: its distinct words, by shard, and its pieces.
    const size_t parts = std::min<size_t>(n, size_t(pool_.maxThreadCount()) * 2);
    spread(parts, [&](size_t part) {
        thread_local Scratch s;
        if (s.seen.empty()) {
            s.seen.assign(kGrams / 64, 0);
            s.seenInName.assign(kGrams / 64, 0);
            s.seenPairs.assign(Pairs::kPairs / 64, 0);
        }
        const bool pairs = pairs_.chosen() && pairs_.count() > 0;
        std::vector<Scan::Word> words;
        for (size_t k = n * part / parts; k < n * (part + 1) / parts; ++k) {
            const auto& [number, text] = waiting_[from + k];
            if (!roaring_bitmap_contains(live_.get(), number))
                continue;
            Scan& scan = scans[k];
            words.clear();
            if (++s.stamp == 0) {
                std::fill(s.table.begin(), s.table.end(), 0);
                s.stamp = 1;
            }
            // Room for twice the words the text can hold: each but the empty one takes two bytes.
            if (s.table.size() < text.size() + 64)
                s.table.assign(std::bit_ceil(text.size() + 64), 0);
            const size_t mask = s.table.size() - 1;
            uint32_t before = Pairs::kNotCommon;
            eachWord(text, [&](std::string_view word, bool inName, bool afterBlank) {
                const uint64_t hash = Vocabulary::hashOf(word);
                if (pairs) {
                    const uint32_t common = pairs_.of(word, hash);
                    if (afterBlank && before != Pairs::kNotCommon && common != Pairs::kNotCommon) {
                        const uint32_t pair = before * Pairs::kWords + common;
                        if (!(s.seenPairs[pair / 64] >> (pair % 64) & 1)) {
                            s.seenPairs[pair / 64] |= uint64_t(1) << (pair % 64);
                            scan.pairs.push_back(uint16_t(pair));
                        }
                    }
                    before = common;
                }
                for (size_t i = hash & mask;; i = (i + 1) & mask) {
                    const uint64_t slot = s.table[i];
                    if (slot >> 32 != s.stamp) {
                        s.table[i] = (uint64_t(s.stamp) << 32) | (words.size() + 1);
                        words.push_back({word, hash, inName});
                        break;
                    }
                    Scan::Word& known = words[uint32_t(slot) - 1];
                    if (known.hash == hash && known.text == word) {
                        known.inName = known.inName || inName;
                        break;
                    }
                }
            });
            // By shard, counted first.
            scan.from.fill(0);
            for (const Scan::Word& w : words)
                ++scan.from[shardOf(w.hash) + 1];
            for (uint32_t sh = 0; sh < kShards; ++sh)
                scan.from[sh + 1] += scan.from[sh];
            scan.words.resize(words.size());
            std::array<uint32_t, kShards> next;
            std::copy(scan.from.begin(), scan.from.end() - 1, next.begin());
            for (const Scan::Word& w : words) {
                scan.words[next[shardOf(w.hash)]++] = w;
                eachGram(w.text, [&](uint32_t g) {
                    if (!(s.seen[g / 64] >> (g % 64) & 1)) {
                        s.seen[g / 64] |= uint64_t(1) << (g % 64);
                        scan.grams.push_back(g);
                    }
                    if (w.inName && !(s.seenInName[g / 64] >> (g % 64) & 1)) {
                        s.seenInName[g / 64] |= uint64_t(1) << (g % 64);
                        scan.nameGrams.push_back(g);
                    }
                });
            }
            for (uint32_t pair : scan.pairs)
                s.seenPairs[pair / 64] = 0;
            for (uint32_t g : scan.grams)
                s.seen[g / 64] = 0;
            for (uint32_t g : scan.nameGrams)
                s.seenInName[g / 64] = 0;
        }
        // Room made for a very large recipe is not kept for the life of the thread.
        if (s.table.size() > kTableKept) {
            s.table = std::vector<uint64_t>();
            s.stamp = 0;
        }
    });

    // Each shard takes its own words and pieces from every recipe: no two threads touch the
    // same bitmap. The numbers for each bitmap are gathered first and added at once, in order.
    spread(kShards, [&](size_t sh) {
        Shard& shard = shards_[sh];
        std::vector<std::vector<uint32_t>>& numbers = shard.adding;
        std::vector<uint32_t> touched;
        std::vector<std::vector<uint32_t>>& gramNumbers = shard.addingGrams;
        if (gramNumbers.empty())
            gramNumbers.resize(kGrams / kShards + 1);
        std::vector<uint32_t> gramsTouched;
        std::vector<std::vector<uint32_t>> pairNumbers(Pairs::kPairs / kShards);
        for (size_t k = 0; k < n; ++k) {
            const uint32_t number = waiting_[from + k].first;
            if (!roaring_bitmap_contains(live_.get(), number))
                continue;
            const Scan& scan = scans[k];
            for (uint32_t i = scan.from[sh]; i < scan.from[sh + 1]; ++i) {
                const Scan::Word& w = scan.words[i];
                const uint32_t local = shard.words.intern(w.text, w.hash);
                if (local == shard.text.size()) {
                    shard.text.emplace_back();
                    shard.name.emplace_back();
                }
                if (local >= numbers.size())
                    numbers.resize(local + 1);
                if (numbers[local].empty())
                    touched.push_back(local);
                numbers[local].push_back(number);
                if (w.inName)
                    shard.name[local].add(number);
            }
            for (uint32_t g : scan.grams) {
                if (g % kShards != sh)
                    continue;
                if (gramNumbers[g / kShards].empty())
                    gramsTouched.push_back(g);
                gramNumbers[g / kShards].push_back(number);
            }
            for (uint32_t g : scan.nameGrams) {
                if (g % kShards == sh)
                    addTo(gramName_[g], number);
            }
            for (uint32_t pair : scan.pairs) {
                if (pair % kShards == sh)
                    pairNumbers[pair / kShards].push_back(number);
            }
        }
        for (uint32_t i = 0; i < pairNumbers.size(); ++i)
            pairs_.posting(i * kShards + uint32_t(sh)).add(pairNumbers[i]);
        for (uint32_t local : touched) {
            shard.text[local].add(numbers[local]);
            numbers[local].clear();
        }
        touched.clear();
        for (uint32_t g : gramsTouched) {
            if (!gramText_[g])
                gramText_[g] = emptyBitmap();
            std::vector<uint32_t>& adding = gramNumbers[g / kShards];
            roaring_bitmap_add_many(gramText_[g].get(), adding.size(), adding.data());
            adding.clear();
        }
        gramsTouched.clear();
    });
    for (size_t k = from; k < to; ++k)
        waiting_[k].second = std::string();
}

} // namespace book::engine
