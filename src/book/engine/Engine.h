#pragma once
// The recipe book's search engine: which recipes hold every term of a query, and which of them
// hold every term in their name, found in proportion to what matches rather than to the book.
//
// A term that holds no blank can only occur inside one word of a recipe's folded text (its
// words are what lies between blanks and NULs). The engine keeps the distinct words, spread
// over shards by their hash, and for each word the recipes that hold it (and those whose name
// holds it) as compressed bitmaps. Such a term is looked for in the words, not in the texts,
// and its recipes are the union of the matching words' bitmaps; the terms' sets are then
// intersected. Terms of one or two bytes are answered from bitmaps kept for every such piece.
// A phrase (a term with blanks) narrows to the recipes whose words could hold it, and only
// those recipes' texts are checked, through the function the engine was given.
//
// Recipes are known by their caller's ids (small ones, taken again, are best); the engine gives
// back sets of them and puts them in whatever order its caller keeps (`inOrder`). Recipes given by
// `add` are indexed in bulk, on all cores, when the next search needs them, or beside the caller
// once enough have waited. Used from one thread; its own work runs on private pools, and is done
// when a call returns, but for that bulk step, which whatever reads the index waits for.

#include "book/engine/Bitmap.h"
#include "book/engine/Pairs.h"
#include "book/engine/Vocabulary.h"

#include <QFuture>
#include <QThreadPool>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace book::engine {

class Engine
{
public:
    // The folded text of a recipe that the engine holds, for checking phrases. Called from the
    // engine's threads at once, only during `find`, only for recipes added and not removed.
    using TextOf = std::function<std::string_view(int id)>;

    explicit Engine(TextOf textOf);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Takes recipe `id` with its folded text: the fields each followed by a NUL, the name first.
    // A recipe already held under `id` is replaced.
    void add(int id, std::string_view text);
    // The same, without a copy: `keep` holds the bytes of `text`, unchanged, as long as the
    // engine holds it (until the recipe is indexed).
    void add(int id, std::string_view text, std::shared_ptr<const void> keep);
    void remove(int id);
    bool has(int id) const;
    int size() const;

    // Sets of recipes by the engine's own numbers for them, for `inOrder`.
    struct Matches
    {
        Bitmap all;   // the recipes that hold every term
        Bitmap names; // of those, the ones whose name holds every term
    };
    // `terms`: folded, none empty (a query's terms). No terms: every recipe, every name.
    Matches find(const std::vector<std::string>& terms);

    // The ids of `order` that `matches` holds (and `keep` keeps, when given): the name matches
    // first, then the others, each in the order of `order`. `matches` is the last `find`'s,
    // with no add or remove between.
    std::vector<int> inOrder(const Matches& matches, const std::vector<int>& order,
                             const std::function<bool(int)>& keep = {}) const;

    // Indexes what waits to be indexed; returns when it is done.
    void settle();
    // Drops the answers kept for narrowing the next ones (they are dropped on any change too).
    void forget();

    // What the engine holds, as bytes to keep beside the recipes and give back to `load` (with
    // the same ids for the same recipes); what waits is indexed first. With `savedId`, each
    // recipe is saved under the id it gives for the recipe's own (one below 0 leaves it out).
    std::string save(const std::function<int(int id)>& savedId = {});
    // Replaces what the engine holds with what `save` made. False, changing nothing, when the
    // bytes are not such (another format, cut short, damaged).
    bool load(std::string_view bytes);
    static constexpr uint32_t kFormat = 4;

    // What the engine holds, in bytes.
    size_t memoryBytes() const;

    static constexpr uint32_t kShards = 16;

private:
    struct Shard
    {
        Vocabulary words;
        std::vector<Posting> text; // by word: the recipes that hold it
        std::vector<Posting> name; // by word: those whose name holds it
        // While recipes are indexed: the numbers to add, by word, by piece and by pair of common
        // words of this shard.
        std::vector<std::vector<uint32_t>> adding, addingGrams, addingPairs;
    };
    struct Found; // one term's matches, kept for the terms that extend it
    struct Taken; // what a part of the recipes indexed at once was taken apart into
    struct Waiting
    {
        uint32_t number;
        std::string_view text;
        std::shared_ptr<const void> keep; // null: removed before it was indexed
    };
    // Recipes to index at once, live when taken, and how many the book held then.
    struct Step
    {
        std::vector<Waiting> waiting;
        uint64_t recipes = 0;
    };

    Step takeWaiting();
    void index(Step step);
    void indexChunk(const std::vector<Waiting>& waiting, size_t from, size_t to, uint64_t recipes);
    // Returns once the bulk step under way, if any, is done.
    void waitForStep() const;
    void purge();
    Matches findTerm(const std::string& term, const roaring_bitmap_t* within);
    Matches findWord(const std::string& term);
    Matches findPhrase(const std::string& term, const roaring_bitmap_t* within);
    // The recipes holding a word in which `pattern` occurs (see Vocabulary::find); with
    // `uncommon`, also those holding such a word that is not a common one (see Pairs); with
    // `names`, those whose name holds such a word.
    Bitmap wordsHolding(const std::string& pattern, Bitmap* uncommon = nullptr,
                        Bitmap* names = nullptr);
    // Adds to `m` the recipes of `which` whose text holds `term`, and those whose name does
    // (only the names, with `namesOnly`).
    void check(const std::string& term, const roaring_bitmap_t* which, bool namesOnly, Matches& m);
    const Found* extended(const std::string& term, bool wordsOnly) const;
    void remember(const std::string& term, std::array<std::vector<uint32_t>, kShards>* words,
                  const Matches& m);
    // Runs work(0) to work(parts - 1) on the pool and this thread; returns when all are done.
    void spread(size_t parts, const std::function<void(size_t)>& work);
    // The same, for work on `recipes` recipes (a small book's is done on this thread).
    void spread(size_t parts, const std::function<void(size_t)>& work, uint64_t recipes);

    TextOf textOf_;
    std::array<Shard, kShards> shards_;
    std::vector<Bitmap> gramText_; // by piece of one or two bytes
    std::vector<Bitmap> gramName_;
    Pairs pairs_; // which common words follow which
    // Each recipe added gets a number of its own, never given again: a removed recipe's bits
    // may stay in the bitmaps, which only ever answer together with `live_`, until a purge.
    Bitmap live_;
    std::vector<uint32_t> numberOf_; // by id; kNone for none
    std::vector<int> idOf_;          // by number
    std::vector<Waiting> waiting_;   // in the order of their numbers
    size_t waitingBytes_ = 0;
    size_t dead_ = 0; // numbers removed since the last purge
    std::vector<Found> found_;
    QThreadPool pool_;
    // The bulk step that runs beside the caller: on a thread of its own, spread over pool_.
    // While it runs, only it touches the shards, the pieces, the pairs and taken_.
    QThreadPool stepPool_;
    mutable QFuture<void> step_;
    std::vector<Taken> taken_;
};

} // namespace book::engine
