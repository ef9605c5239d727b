// Taking recipes in and out: a recipe added waits, with its text, until enough wait or a
// search needs them; then they are taken apart on all cores and each shard adds its words' and
// pieces' numbers at once. Once enough wait, that step runs beside the caller, who goes on
// adding; whatever reads the index waits for it. A removal clears the recipe's live bit; a purge
// now and then drops the removed ones' bits from every bitmap.

#include "book/engine/EngineParts.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <bit>
#include <cstring>

namespace book::engine {
namespace {

// Recipes taken apart at once: what waits for the index stays small.
constexpr size_t kChunk = 2048;
// Recipes are indexed once this much text waits, beside the caller (at least).
constexpr size_t kWaitAtMost = size_t(8) << 20;
// The most room for one recipe's words that a thread keeps between recipes (a recipe of 64 KB).
constexpr size_t kTableKept = size_t(1) << 16;
// The room for a recipe's words that a thread starts with: most recipes hold fewer than 512
// distinct words, and a small table stays in the core's own cache.
constexpr size_t kTableFirst = 1024;
// A purge once this many removed recipes, and a quarter of the live ones, linger in the bitmaps.
constexpr size_t kPurgeFrom = 4096;
// The common words are the ones most of these first recipes hold.
constexpr size_t kPairsSample = 512;
// And are chosen once this many are indexed at once (a book made by hand is checked in its
// texts until then).
constexpr size_t kPairsFrom = 16;

// The high bit of each of eight bytes (read by wordHash::eightAt) that is a blank or a NUL.
inline uint64_t separatorsIn(uint64_t eight)
{
    constexpr uint64_t kLows = 0x7f7f7f7f7f7f7f7full;
    const auto zeros = [](uint64_t x) { return ~(((x & kLows) + kLows) | x | kLows); };
    return zeros(eight) | zeros(eight ^ 0x2020202020202020ull);
}

// Calls f(word, inName, afterBlank) for every word of `text`, the empty ones between two
// separators too; afterBlank: the word follows the one before with a blank between. The
// separators are looked for eight bytes at a time.
template <typename F> void eachWord(std::string_view text, F&& f)
{
    const char* const p = text.data();
    const size_t n = text.size();
    size_t start = 0;
    bool inName = true, afterBlank = false;
    const auto separatorAt = [&](size_t i) {
        f(text.substr(start, i - start), inName, afterBlank);
        afterBlank = p[i] == ' ';
        if (p[i] == '\0')
            inName = false;
        start = i + 1;
    };
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        for (uint64_t m = separatorsIn(wordHash::eightAt(p + i)); m != 0; m &= m - 1)
            separatorAt(i + size_t(std::countr_zero(m)) / 8);
    }
    for (; i < n; ++i) {
        if (separator(p[i]))
            separatorAt(i);
    }
    if (start < n)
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

using ByShard = std::array<uint32_t, Engine::kShards + 1>; // where each shard's own start

// Appends `items` to `out` in the order of their shards, `shard(item)`; `from`: where each
// shard's start in `out`.
template <typename T, typename ShardOf>
void appendByShard(const std::vector<T>& items, std::vector<T>& out, ByShard& from, ShardOf shard)
{
    from.fill(0);
    for (const T& item : items)
        ++from[shard(item) + 1];
    const auto base = uint32_t(out.size());
    from[0] = base;
    for (uint32_t sh = 0; sh < Engine::kShards; ++sh)
        from[sh + 1] += from[sh];
    std::array<uint32_t, Engine::kShards> next;
    std::copy(from.begin(), from.end() - 1, next.begin());
    out.resize(base + items.size());
    for (const T& item : items)
        out[next[shard(item)]++] = item;
}

using Word = TakenWord;

// What one thread needs to take a recipe apart, kept between recipes.
struct Scratch
{
    std::vector<uint64_t> table; // (stamp << 32) | (word + 1)
    uint32_t stamp = 0;
    std::vector<Word> words;
    std::vector<uint32_t> grams, nameGrams;
    std::vector<uint16_t> pairs;
    std::vector<uint64_t> seen, seenInName; // bits by gram
    std::vector<uint64_t> seenPairs;        // bits by pair

    // Room for `words` distinct words at least, the words found so far placed anew.
    void grow(size_t words)
    {
        table.assign(std::bit_ceil(std::max(kTableFirst, words * 2)), 0);
        stamp = 1;
        const size_t mask = table.size() - 1;
        for (uint32_t w = 0; w < this->words.size(); ++w) {
            size_t i = this->words[w].hash & mask;
            while (table[i] >> 32 == stamp)
                i = (i + 1) & mask;
            table[i] = (uint64_t(stamp) << 32) | (w + 1);
        }
    }
};

// One recipe taken apart: where its distinct words, pieces of one or two bytes and pairs of
// common words lie in the lists of the part that took it apart, each in the order of the shards.
struct Scan
{
    uint32_t part = 0;
    ByShard words, grams, nameGrams, pairs;
};

} // namespace

void Engine::add(int id, std::string_view text)
{
    auto own = std::make_shared<const std::string>(text);
    const std::string_view held = *own;
    add(id, held, std::move(own));
}

void Engine::add(int id, std::string_view text, std::shared_ptr<const void> keep)
{
    if (id < 0)
        return;
    if (!keep) {
        add(id, text);
        return;
    }
    remove(id);
    if (size_t(id) >= numberOf_.size())
        numberOf_.resize(size_t(id) + 1, kNone);
    const auto number = uint32_t(idOf_.size());
    numberOf_[size_t(id)] = number;
    idOf_.push_back(id);
    waiting_.push_back({number, text, std::move(keep)});
    waitingBytes_ += text.size();
    roaring_bitmap_add(live_.get(), number);
    forget();
    // One step at a time; while one runs, what comes waits (the texts are the caller's, held
    // only), and the next step takes all of it: the caller never waits for the engine here.
    if (waitingBytes_ > kWaitAtMost && !(step_.isValid() && step_.isRunning())) {
        waitForStep();
        step_ = QtConcurrent::run(
            &stepPool_, [this, recipes = takeWaiting()]() mutable { index(std::move(recipes)); });
    }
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
                                    [](const Waiting& a, uint32_t n) { return a.number < n; });
    if (w != waiting_.end() && w->number == number) {
        waitingBytes_ -= w->text.size();
        w->text = {};
        w->keep.reset();
        return;
    }
    // Indexed, or being indexed: its bits stay until a purge.
    if (++dead_ >= kPurgeFrom && dead_ * 4 >= roaring_bitmap_get_cardinality(live_.get()))
        purge();
}

void Engine::purge()
{
    waitForStep();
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

void Engine::waitForStep() const
{
    if (step_.isValid()) {
        step_.waitForFinished();
        step_ = QFuture<void>();
    }
}

Engine::Step Engine::takeWaiting()
{
    // Only the live ones: the step then never looks at which recipes are live, which changes
    // meanwhile (a recipe removed while it is indexed answers no query: the live bits decide).
    Step step;
    step.recipes = roaring_bitmap_get_cardinality(live_.get());
    step.waiting.reserve(waiting_.size());
    for (Waiting& w : waiting_) {
        if (w.keep)
            step.waiting.push_back(std::move(w));
    }
    waiting_.clear();
    waiting_.shrink_to_fit();
    waitingBytes_ = 0;
    return step;
}

void Engine::settle()
{
    waitForStep();
    if (!waiting_.empty())
        index(takeWaiting());
    // What the steps took recipes apart into is not kept while nothing is indexed.
    taken_ = std::vector<Taken>();
}

void Engine::index(Step step)
{
    const std::vector<Waiting>& waiting = step.waiting;
    // The common words, from the first many recipes indexed at once.
    if (!pairs_.chosen() && waiting.size() >= kPairsFrom) {
        std::vector<std::string_view> sample;
        for (size_t k = 0; k < waiting.size() && sample.size() < kPairsSample; ++k)
            sample.push_back(waiting[k].text);
        pairs_.choose(sample, waiting.front().number);
    }
    for (size_t from = 0; from < waiting.size(); from += kChunk)
        indexChunk(waiting, from, std::min(waiting.size(), from + kChunk), step.recipes);
}

void Engine::indexChunk(const std::vector<Waiting>& waiting, size_t from, size_t to,
                        uint64_t recipes)
{
    const size_t n = to - from;
    std::vector<Scan> scans(n);

    // Each recipe taken apart on its own: its distinct words, by shard, and its pieces.
    const size_t parts = std::min<size_t>(n, size_t(pool_.maxThreadCount()) * 2);
    if (taken_.size() < parts)
        taken_.resize(parts);
    spread(
        parts,
        [&](size_t part) {
            thread_local Scratch s;
            if (s.seen.empty()) {
                s.seen.assign(kGrams / 64, 0);
                s.seenInName.assign(kGrams / 64, 0);
                s.seenPairs.assign(Pairs::kPairs / 64, 0);
            }
            Taken& taken = taken_[part];
            taken.words.clear();
            taken.grams.clear();
            taken.nameGrams.clear();
            taken.pairs.clear();
            const bool pairs = pairs_.chosen() && pairs_.count() > 0;
            std::vector<Word>& words = s.words;
            for (size_t k = n * part / parts; k < n * (part + 1) / parts; ++k) {
                const std::string_view text = waiting[from + k].text;
                Scan& scan = scans[k];
                scan.part = uint32_t(part);
                words.clear();
                s.grams.clear();
                s.nameGrams.clear();
                s.pairs.clear();
                if (s.table.empty() || ++s.stamp == 0)
                    s.grow(0);
                uint32_t before = Pairs::kNotCommon;
                const char* const textEnd = text.data() + text.size();
                eachWord(text, [&](std::string_view word, bool inName, bool afterBlank) {
                    uint64_t head;
                    const uint64_t hash = Vocabulary::hashOf(word, textEnd, head);
                    const size_t mask = s.table.size() - 1;
                    uint32_t common = Pairs::kNotCommon;
                    for (size_t i = hash & mask;; i = (i + 1) & mask) {
                        const uint64_t slot = s.table[i];
                        if (slot >> 32 != s.stamp) {
                            if (pairs)
                                common = pairs_.of(word, hash);
                            s.table[i] = (uint64_t(s.stamp) << 32) | (words.size() + 1);
                            words.push_back({word, hash, head, common, inName});
                            // Half full at most.
                            if (words.size() * 2 > s.table.size())
                                s.grow(words.size());
                            break;
                        }
                        Word& known = words[uint32_t(slot) - 1];
                        // The same bytes: the first eight compared as one number.
                        if (known.hash == hash && known.head == head &&
                            known.text.size() == word.size() &&
                            (word.size() <= 8 || std::memcmp(known.text.data() + 8, word.data() + 8,
                                                             word.size() - 8) == 0)) {
                            known.inName = known.inName || inName;
                            common = known.common;
                            break;
                        }
                    }
                    if (pairs) {
                        if (afterBlank && before != Pairs::kNotCommon &&
                            common != Pairs::kNotCommon) {
                            const uint32_t pair = before * Pairs::kWords + common;
                            if (!(s.seenPairs[pair / 64] >> (pair % 64) & 1)) {
                                s.seenPairs[pair / 64] |= uint64_t(1) << (pair % 64);
                                s.pairs.push_back(uint16_t(pair));
                            }
                        }
                        before = common;
                    }
                });
                for (const Word& w : words) {
                    eachGram(w.text, [&](uint32_t g) {
                        if (!(s.seen[g / 64] >> (g % 64) & 1)) {
                            s.seen[g / 64] |= uint64_t(1) << (g % 64);
                            s.grams.push_back(g);
                        }
                        if (w.inName && !(s.seenInName[g / 64] >> (g % 64) & 1)) {
                            s.seenInName[g / 64] |= uint64_t(1) << (g % 64);
                            s.nameGrams.push_back(g);
                        }
                    });
                }
                for (uint32_t pair : s.pairs)
                    s.seenPairs[pair / 64] = 0;
                for (uint32_t g : s.grams)
                    s.seen[g / 64] = 0;
                for (uint32_t g : s.nameGrams)
                    s.seenInName[g / 64] = 0;
                // Each shard then walks only its own words, pieces and pairs.
                const auto gramShard = [](uint32_t g) { return g % kShards; };
                appendByShard(words, taken.words, scan.words,
                              [](const Word& w) { return shardOf(w.hash); });
                appendByShard(s.grams, taken.grams, scan.grams, gramShard);
                appendByShard(s.nameGrams, taken.nameGrams, scan.nameGrams, gramShard);
                appendByShard(s.pairs, taken.pairs, scan.pairs,
                              [](uint16_t p) { return uint32_t(p) % kShards; });
            }
            // Room made for a very large recipe is not kept for the life of the thread.
            if (s.table.size() > kTableKept) {
                s.table = std::vector<uint64_t>();
                s.words = std::vector<Word>();
            }
        },
        recipes);

    // Each shard takes its own words, and apart from them its own pieces and its own pairs, from
    // every recipe: no two threads touch the same bitmap. The numbers for each bitmap are gathered
    // first and added at once, in order.
    enum Part { Words, Grams, PairsOf, Parts };
    spread(
        kShards * Parts,
        [&](size_t job) {
            const auto sh = uint32_t(job / Parts);
            Shard& shard = shards_[sh];
            switch (Part(job % Parts)) {
            case Words: {
                std::vector<std::vector<uint32_t>>& numbers = shard.adding;
                std::vector<uint32_t> touched;
                for (size_t k = 0; k < n; ++k) {
                    const uint32_t number = waiting[from + k].number;
                    const Scan& scan = scans[k];
                    const Taken& taken = taken_[scan.part];
                    for (uint32_t i = scan.words[sh]; i < scan.words[sh + 1]; ++i) {
                        const Word& w = taken.words[i];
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
                }
                for (uint32_t local : touched) {
                    shard.text[local].add(numbers[local]);
                    numbers[local].clear();
                }
                break;
            }
            case Grams: {
                std::vector<std::vector<uint32_t>>& gramNumbers = shard.addingGrams;
                if (gramNumbers.empty())
                    gramNumbers.resize(kGrams / kShards + 1);
                std::vector<uint32_t> gramsTouched;
                for (size_t k = 0; k < n; ++k) {
                    const uint32_t number = waiting[from + k].number;
                    const Scan& scan = scans[k];
                    const Taken& taken = taken_[scan.part];
                    for (uint32_t i = scan.grams[sh]; i < scan.grams[sh + 1]; ++i) {
                        const uint32_t g = taken.grams[i];
                        if (gramNumbers[g / kShards].empty())
                            gramsTouched.push_back(g);
                        gramNumbers[g / kShards].push_back(number);
                    }
                    for (uint32_t i = scan.nameGrams[sh]; i < scan.nameGrams[sh + 1]; ++i)
                        addTo(gramName_[taken.nameGrams[i]], number);
                }
                for (uint32_t g : gramsTouched) {
                    if (!gramText_[g])
                        gramText_[g] = emptyBitmap();
                    std::vector<uint32_t>& adding = gramNumbers[g / kShards];
                    roaring_bitmap_add_many(gramText_[g].get(), adding.size(), adding.data());
                    adding.clear();
                }
                break;
            }
            case PairsOf: {
                std::vector<std::vector<uint32_t>>& pairNumbers = shard.addingPairs;
                pairNumbers.resize(Pairs::kPairs / kShards);
                for (size_t k = 0; k < n; ++k) {
                    const uint32_t number = waiting[from + k].number;
                    const Scan& scan = scans[k];
                    const Taken& taken = taken_[scan.part];
                    for (uint32_t i = scan.pairs[sh]; i < scan.pairs[sh + 1]; ++i)
                        pairNumbers[taken.pairs[i] / kShards].push_back(number);
                }
                for (uint32_t i = 0; i < pairNumbers.size(); ++i) {
                    pairs_.posting(i * kShards + sh).add(pairNumbers[i]);
                    pairNumbers[i].clear();
                }
                break;
            }
            case Parts:
                break;
            }
        },
        recipes);
}

} // namespace book::engine
