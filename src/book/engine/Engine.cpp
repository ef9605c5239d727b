/*
 * Answers a search by turning each term into a set of recipe numbers and intersecting the sets,
 * then puts the matches into the caller's order. Terms of one or two bytes are read from the gram
 * tables, longer ones are looked up among the shards' words, and terms with a space go to
 * findPhrase(). A result is a pair of bitmaps, for matches anywhere and matches in the name. Word
 * searches leave theirs in found_, where a longer term can start from it. Bitmaps hold the
 * engine's own numbers, not ids; idOf_ and numberOf_ translate.
 */
#include "book/engine/EngineParts.h"

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>

namespace book::engine {
namespace {

// Below this many recipes everything is done on the calling thread.
constexpr uint64_t kSpreadFrom = 1024;
// Terms whose matches are kept for the terms that extend them.
constexpr size_t kRemembered = 32;

} // namespace

Engine::Engine(TextOf textOf)
    : textOf_(std::move(textOf)), gramText_(kGrams), gramName_(kGrams), live_(emptyBitmap())
{
    // An expiry of -1 keeps the pool's threads alive between searches. stepPool_ has one thread,
    // so what is given to it runs one piece at a time.
    pool_.setMaxThreadCount(std::max(QThread::idealThreadCount(), 1));
    pool_.setExpiryTimeout(-1);
    stepPool_.setMaxThreadCount(1);
}

Engine::~Engine()
{
    waitForStep();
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

void Engine::spread(size_t parts, const std::function<void(size_t)>& work)
{
    spread(parts, work, roaring_bitmap_get_cardinality(live_.get()));
}

// `work` may run on several threads at once, so each part must write only to places of its own, as
// findWord() does with one slot for each shard.
void Engine::spread(size_t parts, const std::function<void(size_t)>& work, uint64_t recipes)
{
    // A small book is quicker searched on this thread than handed out.
    if (parts <= 1 || recipes < kSpreadFrom) {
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

// Picks the longest kept term inside this one, as it tends to leave the fewest words to go
// through: for chocolate, chocol is preferred to choc. The pointer leads into found_, so it holds
// only until the next remember() or forget().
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
    // The oldest entry goes, however recently it was used.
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
    // With no terms every live recipe matches, and counts as a name match too, so inOrder() keeps
    // the given order.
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
    // The gram and word sets are not checked against live_ before this, so numbers no longer live
    // may still be in them. Cutting the names down to `all` afterwards drops them there as well.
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
        // Single bytes take slots 0 to 255 and pairs follow: a is 97, and ab is 256 + 97 * 256 +
        // 98 = 25186. The casts keep bytes above 127 from turning negative. A slot never filled is
        // null, which copyOf() makes an empty set.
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
            // Of the words kept for choc, chocolate stays for chocol and chocs goes.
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
    // `base` may point at an entry this drops, so it must not be used from here on.
    remember(term, &words, m);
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
        // One bit for each id, in enough whole words: 130 ids get 3 words, and id 70 is bit 6 of
        // word 1.
        Bits out{idOf_, std::vector<uint64_t>(numberOf_.size() / 64 + 1, 0)};
        roaring_iterate(
            b,
            [](uint32_t n, void* p) {
                auto* o = static_cast<Bits*>(p);
                // The id is used unchecked as a position, so the matches must hold only numbers
                // whose id is below numberOf_.size(); find() leaves only live ones.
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
    // Name matches come first, each group in the given order: with 5, 2, 9 all matching and only 9
    // by name, the result is 9, 5, 2.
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
    waitForStep();
    const auto of = [](const Bitmap& b) {
        return b ? roaring_bitmap_portable_size_in_bytes(b.get()) + 64 : 0;
    };
    size_t bytes = of(live_);
    for (const Shard& shard : shards_) {
        bytes += shard.words.memoryBytes() +
                 (shard.text.capacity() + shard.name.capacity()) * sizeof(Posting);
        for (const auto* postings : {&shard.text, &shard.name}) {
            // A posting of one recipe adds nothing here, its number lying inside the Posting
            // counted above.
            for (const Posting& p : *postings)
                bytes += p.memoryBytes();
        }
    }
    for (const auto* grams : {&gramText_, &gramName_}) {
        // One pointer for each slot, filled or not.
        bytes += grams->capacity() * 8;
        for (const Bitmap& b : *grams)
            bytes += of(b);
    }
    bytes += pairs_.memoryBytes();
    bytes += (numberOf_.capacity() + idOf_.capacity()) * 4 + waitingBytes_;
    return bytes;
}

} // namespace book::engine
