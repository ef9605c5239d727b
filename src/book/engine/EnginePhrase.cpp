// Phrases: the recipes whose words could hold the phrase, then those recipes' own texts.

#include "book/engine/EngineParts.h"

#include <cstring>

namespace book::engine {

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

} // namespace book::engine
