#include "book/engine/Engine.h"

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>

namespace book::engine {
namespace {

// Pieces of one byte are numbered by their byte, pieces of two after them.
constexpr uint32_t kGrams = 256 + 65536;
// Recipes taken apart at once: what waits for the index stays small.
constexpr size_t kChunk = 2048;
// Recipes are indexed once this much text waits, so that waiting costs little memory.
constexpr size_t kWaitAtMost = size_t(8) << 20;
// The most room for one recipe's words that a thread keeps between recipes (a recipe of 64 KB).
constexpr size_t kTableKept = size_t(1) << 16;
// Below this many recipes everything is done on the calling thread.
constexpr uint64_t kSpreadFrom = 1024;
// Terms whose matches are kept for the terms that extend them.
constexpr size_t kRemembered = 32;

constexpr uint32_t kNone = UINT32_MAX;
// A purge once this many removed recipes, and a quarter of the live ones, linger in the bitmaps.
constexpr size_t kPurgeFrom = 4096;

uint32_t shardOf(uint64_t hash)
{
    return uint32_t(hash >> 60) % Engine::kShards;
}

bool separator(char c)
{
    return c == ' ' || c == '\0';
}

// Calls f(word, inName) for every word of `text`, the empty ones between two separators too.
template <typename F> void eachWord(std::string_view text, F&& f)
{
    size_t start = 0;
    bool inName = true;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!separator(text[i]))
            continue;
        f(text.substr(start, i - start), inName);
        if (text[i] == '\0')
            inName = false;
        start = i + 1;
    }
    if (start < text.size())
        f(text.substr(start), inName);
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

struct Engine::Found
{
    std::string term;
    bool hasWords = false;
    std::array<std::vector<uint32_t>, kShards> words; // by shard, for a term without blanks
    Bitmap all, names;
};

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
};

namespace {

// What one thread needs to take a recipe apart, kept between recipes.
struct Scratch
{
    std::vector<uint64_t> table; // (stamp << 32) | (word + 1)
    uint32_t stamp = 0;
    std::vector<uint64_t> seen, seenInName; // bits by gram
};

} // namespace

Engine::Engine(TextOf textOf)
    : textOf_(std::move(textOf)), gramText_(kGrams), gramName_(kGrams), live_(emptyBitmap())
{
    pool_.setMaxThreadCount(std::max(QThread::idealThreadCount(), 1));
    pool_.setExpiryTimeout(-1);
}

Engine::~Engine()
{
    pool_.waitForDone();
}

bool Engine::has(int id) const
{
    return id >= 0 && size_t(id) < numberOf_.size() && numberOf_[size_t(id)] != kNone;
}

int Engine::size() const
{
    return int(roaring_bitmap_get_cardinality(live_.get()));
}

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
    });
    dead_ = 0;
}

void Engine::settle()
{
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
        }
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
            eachWord(text, [&](std::string_view word, bool inName) {
                const uint64_t hash = Vocabulary::hashOf(word);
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
        }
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

void Engine::spread(size_t parts, const std::function<void(size_t)>& work)
{
    // A small book is quicker searched on this thread than handed out.
    if (parts <= 1 || roaring_bitmap_get_cardinality(live_.get()) < kSpreadFrom) {
        for (size_t p = 0; p < parts; ++p)
            work(p);
        return;
    }
    // Blocks until every part is done; this thread takes parts too.
    std::vector<size_t> all(parts);
    std::iota(all.begin(), all.end(), size_t(0));
    QtConcurrent::blockingMap(&pool_, all, [&work](size_t part) { work(part); });
}

void Engine::forget()
{
    found_.clear();
}

const Engine::Found* Engine::extended(const std::string& term, bool wordsOnly) const
{
    const Found* best = nullptr;
    for (const Found& f : found_) {
        if ((f.hasWords || !wordsOnly) && term.find(f.term) != std::string::npos &&
            (!best || f.term.size() > best->term.size()))
            best = &f;
    }
    return best;
}

void Engine::remember(const std::string& term, std::array<std::vector<uint32_t>, kShards>* words,
                      const Matches& m)
{
    if (found_.size() >= kRemembered)
        found_.erase(found_.begin());
    Found f;
    f.term = term;
    if (words) {
        f.hasWords = true;
        f.words = std::move(*words);
    }
    f.all = copyOf(m.all.get());
    f.names = copyOf(m.names.get());
    found_.push_back(std::move(f));
}

Engine::Matches Engine::find(const std::vector<std::string>& terms)
{
    if (terms.empty())
        return {copyOf(live_.get()), copyOf(live_.get())};
    settle();
    Matches out;
    for (const std::string& term : terms) {
        Matches m = findTerm(term, out.all.get());
        if (!out.all) {
            out = std::move(m);
        } else {
            roaring_bitmap_and_inplace(out.all.get(), m.all.get());
            roaring_bitmap_and_inplace(out.names.get(), m.names.get());
        }
        if (roaring_bitmap_is_empty(out.all.get()))
            break;
    }
    roaring_bitmap_and_inplace(out.all.get(), live_.get());
    roaring_bitmap_and_inplace(out.names.get(), out.all.get());
    return out;
}

Engine::Matches Engine::findTerm(const std::string& term, const roaring_bitmap_t* within)
{
    for (const Found& f : found_) {
        if (f.term == term)
            return {copyOf(f.all.get()), copyOf(f.names.get())};
    }
    if (term.find(' ') != std::string::npos)
        return findPhrase(term, within);
    if (term.size() <= 2) {
        const uint32_t g = term.size() == 1
                               ? uint8_t(term[0])
                               : 256 + uint32_t(uint8_t(term[0])) * 256 + uint8_t(term[1]);
        return {copyOf(gramText_[g].get()), copyOf(gramName_[g].get())};
    }
    return findWord(term);
}

Engine::Matches Engine::findWord(const std::string& term)
{
    // A term that extends one found before only holds words that one held.
    const Found* base = extended(term, true);
    std::array<std::vector<uint32_t>, kShards> words;
    std::array<Bitmap, kShards> all, names;
    spread(kShards, [&](size_t sh) {
        const Shard& shard = shards_[sh];
        std::vector<uint32_t>& mine = words[sh];
        if (base) {
            for (uint32_t w : base->words[sh]) {
                const std::string_view word = shard.words.word(w);
                if (::memmem(word.data(), word.size(), term.data(), term.size()))
                    mine.push_back(w);
            }
        } else {
            shard.words.find(term, mine);
        }
        std::vector<const roaring_bitmap_t*> text, name;
        std::vector<uint32_t> textOnes, nameOnes;
        for (uint32_t w : mine) {
            shard.text[w].into(text, textOnes);
            shard.name[w].into(name, nameOnes);
        }
        all[sh] = unionOf(text, textOnes);
        names[sh] = unionOf(name, nameOnes);
    });
    std::vector<const roaring_bitmap_t*> a, b;
    for (size_t sh = 0; sh < kShards; ++sh) {
        a.push_back(all[sh].get());
        b.push_back(names[sh].get());
    }
    Matches m{unionOf(a), unionOf(b)};
    remember(term, &words, m);
    return m;
}

Bitmap Engine::wordsHolding(const std::string& pattern)
{
    std::array<Bitmap, kShards> parts;
    spread(kShards, [&](size_t sh) {
        const Shard& shard = shards_[sh];
        std::vector<uint32_t> mine;
        shard.words.find(pattern, mine);
        std::vector<const roaring_bitmap_t*> text;
        std::vector<uint32_t> ones;
        for (uint32_t w : mine)
            shard.text[w].into(text, ones);
        parts[sh] = unionOf(text, ones);
    });
    std::vector<const roaring_bitmap_t*> all;
    for (const Bitmap& b : parts)
        all.push_back(b.get());
    return unionOf(all);
}

Engine::Matches Engine::findPhrase(const std::string& term, const roaring_bitmap_t* within)
{
    // Where a phrase occurs, its first piece ends a word, its last starts one, and those between
    // are whole words: only recipes with such words can hold it.
    Bitmap candidates = copyOf(live_.get());
    if (within)
        roaring_bitmap_and_inplace(candidates.get(), within);
    std::vector<std::string> pieces;
    for (size_t start = 0;;) {
        const size_t blank = term.find(' ', start);
        pieces.push_back(term.substr(start, blank - start));
        if (blank == std::string::npos)
            break;
        start = blank + 1;
    }
    for (size_t i = 0; i < pieces.size() && !roaring_bitmap_is_empty(candidates.get()); ++i) {
        const bool first = i == 0, last = i + 1 == pieces.size();
        if (pieces[i].empty() && (first || last))
            continue; // any word ends or starts with nothing
        std::string pattern;
        if (!first)
            pattern += '\0';
        pattern += pieces[i];
        if (!last)
            pattern += '\0';
        roaring_bitmap_and_inplace(candidates.get(), wordsHolding(pattern).get());
    }
    for (const Found& f : found_) {
        if (term.find(f.term) != std::string::npos)
            roaring_bitmap_and_inplace(candidates.get(), f.all.get());
    }

    // Then the candidates' own texts.
    const std::vector<uint32_t> ids = numbersOf(candidates.get());
    const size_t parts =
        std::min<size_t>((ids.size() + 255) / 256, size_t(pool_.maxThreadCount()) * 4);
    std::vector<std::vector<uint32_t>> inText(parts), inName(parts);
    spread(parts, [&](size_t part) {
        for (size_t k = ids.size() * part / parts; k < ids.size() * (part + 1) / parts; ++k) {
            const std::string_view text = textOf_(idOf_[ids[k]]);
            if (!::memmem(text.data(), text.size(), term.data(), term.size()))
                continue;
            inText[part].push_back(ids[k]);
            const std::string_view name = text.substr(0, text.find('\0'));
            if (::memmem(name.data(), name.size(), term.data(), term.size()))
                inName[part].push_back(ids[k]);
        }
    });
    Matches m{emptyBitmap(), emptyBitmap()};
    for (size_t p = 0; p < parts; ++p) {
        roaring_bitmap_add_many(m.all.get(), inText[p].size(), inText[p].data());
        roaring_bitmap_add_many(m.names.get(), inName[p].size(), inName[p].data());
    }
    if (!within)
        remember(term, nullptr, m);
    return m;
}

std::vector<int> Engine::inOrder(const Matches& matches, const std::vector<int>& order,
                                 const std::function<bool(int)>& keep) const
{
    // The sets as plain bits by id, for the walk along the order: made by going through the
    // numbers in turn, so that the walk's own steps, which jump about, touch only the bits.
    struct Bits
    {
        const std::vector<int>& idOf;
        std::vector<uint64_t> bits;
    };
    const auto bits = [this](const roaring_bitmap_t* b) {
        Bits out{idOf_, std::vector<uint64_t>(numberOf_.size() / 64 + 1, 0)};
        roaring_iterate(
            b,
            [](uint32_t n, void* p) {
                auto* o = static_cast<Bits*>(p);
                const auto id = size_t(o->idOf[n]);
                o->bits[id / 64] |= uint64_t(1) << (id % 64);
                return true;
            },
            &out);
        return std::move(out.bits);
    };
    const std::vector<uint64_t> all = bits(matches.all.get());
    const std::vector<uint64_t> names = bits(matches.names.get());
    const auto in = [](const std::vector<uint64_t>& b, int id) {
        return id >= 0 && size_t(id) / 64 < b.size() && (b[size_t(id) / 64] >> (id % 64) & 1);
    };
    std::vector<int> first, rest;
    for (int id : order) {
        if (!in(all, id) || (keep && !keep(id)))
            continue;
        (in(names, id) ? first : rest).push_back(id);
    }
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

size_t Engine::memoryBytes() const
{
    const auto of = [](const Bitmap& b) {
        return b ? roaring_bitmap_portable_size_in_bytes(b.get()) + 64 : 0;
    };
    size_t bytes = of(live_);
    for (const Shard& shard : shards_) {
        bytes += shard.words.memoryBytes() +
                 (shard.text.capacity() + shard.name.capacity()) * sizeof(Posting);
        for (const auto* postings : {&shard.text, &shard.name}) {
            for (const Posting& p : *postings)
                bytes += p.memoryBytes();
        }
    }
    for (const auto* grams : {&gramText_, &gramName_}) {
        bytes += grams->capacity() * 8;
        for (const Bitmap& b : *grams)
            bytes += of(b);
    }
    bytes += (numberOf_.capacity() + idOf_.capacity()) * 4 + waitingBytes_;
    return bytes;
}

} // namespace book::engine
