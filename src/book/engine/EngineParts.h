#pragma once
// What the engine's own files share: the numbering of the pieces, the shards, and the matches
// kept for the terms that extend them.

#include "book/engine/Engine.h"

#include <cstdint>

namespace book::engine {

// Pieces of one byte are numbered by their byte, pieces of two after them.
constexpr uint32_t kGrams = 256 + 65536;
// No number (for an id the engine does not hold).
constexpr uint32_t kNone = UINT32_MAX;

inline uint32_t shardOf(uint64_t hash)
{
    return uint32_t(hash >> 60) % Engine::kShards;
}

inline bool separator(char c)
{
    return c == ' ' || c == '\0';
}

// A distinct word of a recipe being indexed.
struct TakenWord
{
    std::string_view text;
    uint64_t hash;
    uint64_t head;   // its first eight bytes (see Vocabulary::hashOf)
    uint32_t common; // its number among the common words (Pairs::of)
    bool inName;
};

// What a part of the recipes indexed at once was taken apart into, one recipe after another.
struct Engine::Taken
{
    std::vector<TakenWord> words;
    std::vector<uint32_t> grams, nameGrams;
    std::vector<uint16_t> pairs;
};

struct Engine::Found
{
    std::string term;
    bool hasWords = false;
    std::array<std::vector<uint32_t>, kShards> words; // by shard, for a term without blanks
    Bitmap all, names;
};

} // namespace book::engine
