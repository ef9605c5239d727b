// Phrases: the recipes whose words could hold the phrase, then those recipes' own texts.

#include "book/engine/EngineParts.h"

#include <cstring>

namespace book::engine {

namespace {

bool endsWith(std::string_view s, std::string_view end)
{
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

bool startsWith(std::string_view s, std::string_view start)
{
    return s.substr(0, start.size()) == start;
}

} // namespace

Bitmap Engine::wordsHolding(const std::string& pattern, Bitmap* uncommon, Bitmap* names)
{
    std::array<Bitmap, kShards> all, notCommon, inNames;
    spread(kShards, [&](size_t sh) {
        const Shard& shard = shards_[sh];
        std::vector<uint32_t> mine;
        shard.words.find(pattern, mine);
        std::vector<const roaring_bitmap_t*> text, rare, name;
        std::vector<uint32_t> textOnes, rareOnes, nameOnes;
        for (uint32_t w : mine) {
            shard.text[w].into(text, textOnes);
            if (uncommon) {
                const std::string_view word = shard.words.word(w);
                if (pairs_.of(word, Vocabulary::hashOf(word)) == Pairs::kNotCommon)
                    shard.text[w].into(rare, rareOnes);
            }
            if (names)
                shard.name[w].into(name, nameOnes);
        }
        all[sh] = unionOf(text, textOnes);
        if (uncommon)
            notCommon[sh] = unionOf(rare, rareOnes);
        if (names)
            inNames[sh] = unionOf(name, nameOnes);
    });
    const auto join = [](std::array<Bitmap, kShards>& parts) {
        std::vector<const roaring_bitmap_t*> each;
        for (const Bitmap& b : parts)
            each.push_back(b.get());
        return unionOf(each);
    };
    if (uncommon)
        *uncommon = join(notCommon);
    if (names)
        *names = join(inNames);
    return join(all);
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
    // A phrase of two pieces, where both words are common, is held where the pair is: see below.
    const bool byPairs = pieces.size() == 2 && pairs_.count() > 0;
    Bitmap uncommon = byPairs ? emptyBitmap() : Bitmap();
    Bitmap nameCandidates = byPairs ? copyOf(candidates.get()) : Bitmap();
    for (size_t i = 0; i < pieces.size() && !roaring_bitmap_is_empty(candidates.get()); ++i) {
        const bool first = i == 0, last = i + 1 == pieces.size();
        if (pieces[i].empty() && (first || last)) {
            // Any word ends or starts with nothing, the uncommon ones too.
            if (byPairs)
                roaring_bitmap_or_inplace(uncommon.get(), live_.get());
            continue;
        }
        std::string pattern;
        if (!first)
            pattern += '\0';
        pattern += pieces[i];
        if (!last)
            pattern += '\0';
        Bitmap rare, names;
        const Bitmap holding =
            wordsHolding(pattern, byPairs ? &rare : nullptr, byPairs ? &names : nullptr);
        roaring_bitmap_and_inplace(candidates.get(), holding.get());
        if (byPairs) {
            roaring_bitmap_or_inplace(uncommon.get(), rare.get());
            roaring_bitmap_and_inplace(nameCandidates.get(), names.get());
        }
    }
    for (const Found& f : found_) {
        if (term.find(f.term) != std::string::npos)
            roaring_bitmap_and_inplace(candidates.get(), f.all.get());
    }

    Matches m{emptyBitmap(), emptyBitmap()};
    if (!byPairs) {
        check(term, candidates.get(), false, m);
    } else {
        // The recipes where a common word that ends with the first piece is followed, a blank
        // between, by a common word that starts with the second: they hold the phrase.
        std::vector<const roaring_bitmap_t*> sets;
        std::vector<uint32_t> ones;
        for (uint32_t a = 0; a < pairs_.count(); ++a) {
            if (!endsWith(pairs_.word(a), pieces[0]))
                continue;
            for (uint32_t b = 0; b < pairs_.count(); ++b) {
                if (startsWith(pairs_.word(b), pieces[1]))
                    pairs_.posting(a * Pairs::kWords + b).into(sets, ones);
            }
        }
        Bitmap sure = unionOf(sets, ones);
        roaring_bitmap_and_inplace(sure.get(), candidates.get());
        // Any other recipe holds it only through an uncommon word, or if it was indexed before
        // the pairs were kept: only those are checked in their texts.
        if (pairs_.from() > 0)
            roaring_bitmap_add_range(uncommon.get(), 0, pairs_.from());
        roaring_bitmap_andnot_inplace(candidates.get(), sure.get());
        roaring_bitmap_and_inplace(candidates.get(), uncommon.get());
        check(term, candidates.get(), false, m);
        roaring_bitmap_or_inplace(m.all.get(), sure.get());
        // Of the sure ones, the names that could hold it are checked.
        roaring_bitmap_and_inplace(nameCandidates.get(), sure.get());
        check(term, nameCandidates.get(), true, m);
    }
    if (!within)
        remember(term, nullptr, m);
    return m;
}

void Engine::check(const std::string& term, const roaring_bitmap_t* which, bool namesOnly,
                   Matches& m)
{
    const std::vector<uint32_t> ids = numbersOf(which);
    const size_t parts =
        std::min<size_t>((ids.size() + 255) / 256, size_t(pool_.maxThreadCount()) * 4);
    std::vector<std::vector<uint32_t>> inText(parts), inName(parts);
    spread(parts, [&](size_t part) {
        for (size_t k = ids.size() * part / parts; k < ids.size() * (part + 1) / parts; ++k) {
            const std::string_view text = textOf_(idOf_[ids[k]]);
            const std::string_view name = text.substr(0, text.find('\0'));
            if (!namesOnly) {
                if (!::memmem(text.data(), text.size(), term.data(), term.size()))
                    continue;
                inText[part].push_back(ids[k]);
            }
            if (::memmem(name.data(), name.size(), term.data(), term.size()))
                inName[part].push_back(ids[k]);
        }
    });
    for (size_t p = 0; p < parts; ++p) {
        roaring_bitmap_add_many(m.all.get(), inText[p].size(), inText[p].data());
        roaring_bitmap_add_many(m.names.get(), inName[p].size(), inName[p].data());
    }
}

} // namespace book::engine
