#include "kitchen/Units.h"

#include <QString>
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace kitchen {

namespace {

// A US fluid ounce is 29.5735295625 ml, an avoirdupois ounce 28.349523125 g and a pound
// 453.59237 g, by definition.
constexpr Amount kFlOz{473176473, 16000000};
constexpr Amount kOz{45359237, 1600000};
constexpr Amount kLb{45359237, 100000};

Amount times(Amount a, std::int64_t n)
{
    return *multiply(a, Amount{n, 1});
}

const std::array<Unit, 20>& units()
{
    static const std::array<Unit, 20> table{{
        {"ml", Measure::Volume, System::Metric, {1, 1}, true},
        {"cl", Measure::Volume, System::Metric, {10, 1}, true},
        {"dl", Measure::Volume, System::Metric, {100, 1}, true},
        {"l", Measure::Volume, System::Metric, {1000, 1}, true},
        {"g", Measure::Mass, System::Metric, {1, 1}, true},
        {"kg", Measure::Mass, System::Metric, {1000, 1}, true},
        {"mg", Measure::Mass, System::Metric, {1, 1000}, true},
        // Spoons and cups as Europe measures them.
        {"spoon", Measure::Volume, System::Metric, {15, 1}},
        {"small spoon", Measure::Volume, System::Metric, {5, 1}},
        {"glass", Measure::Volume, System::Metric, {250, 1}},
        {"tsp", Measure::Volume, System::US, *divide(kFlOz, {6, 1})},
        {"tbsp", Measure::Volume, System::US, *divide(kFlOz, {2, 1})},
        {"fl oz", Measure::Volume, System::US, kFlOz},
        {"cup", Measure::Volume, System::US, times(kFlOz, 8)},
        {"pint", Measure::Volume, System::US, times(kFlOz, 16)},
        {"quart", Measure::Volume, System::US, times(kFlOz, 32)},
        {"oz", Measure::Mass, System::US, kOz},
        {"lb", Measure::Mass, System::US, kLb},
        {"pinch", Measure::Piece, System::Neither, {}},
        {"clove", Measure::Piece, System::Neither, {}},
    }};
    return table;
}

struct Alias
{
    const char16_t* text;
    const char* id;
    bool exactCase; // "T" is a tablespoon, "t" a teaspoon
};

// Longer spellings need not come first: the longest match wins.
constexpr Alias kAliases[] = {
    // English
    {u"ml", "ml", false},
    {u"millilitre", "ml", false},
    {u"millilitres", "ml", false},
    {u"milliliter", "ml", false},
    {u"milliliters", "ml", false},
    {u"cl", "cl", false},
    {u"dl", "dl", false},
    {u"l", "l", false},
    {u"litre", "l", false},
    {u"litres", "l", false},
    {u"liter", "l", false},
    {u"liters", "l", false},
    {u"g", "g", false},
    {u"gr", "g", false},
    {u"gram", "g", false},
    {u"grams", "g", false},
    {u"gramme", "g", false},
    {u"grammes", "g", false},
    {u"kg", "kg", false},
    {u"kilo", "kg", false},
    {u"kilos", "kg", false},
    {u"kilogram", "kg", false},
    {u"kilograms", "kg", false},
    {u"mg", "mg", false},
    {u"tsp", "tsp", false},
    {u"tsp.", "tsp", false},
    {u"t", "tsp", true},
    {u"ts", "tsp", false},
    {u"teaspoon", "tsp", false},
    {u"teaspoons", "tsp", false},
    {u"tbsp", "tbsp", false},
    {u"tbsp.", "tbsp", false},
    {u"tbs", "tbsp", false},
    {u"tb", "tbsp", false},
    {u"T", "tbsp", true},
    {u"Tbl", "tbsp", false},
    {u"tablespoon", "tbsp", false},
    {u"tablespoons", "tbsp", false},
    {u"fl oz", "fl oz", false},
    {u"fl. oz.", "fl oz", false},
    {u"c", "cup", false},
    {u"c.", "cup", false},
    {u"cup", "cup", false},
    {u"cups", "cup", false},
    {u"pt", "pint", false},
    {u"pint", "pint", false},
    {u"pints", "pint", false},
    {u"qt", "quart", false},
    {u"quart", "quart", false},
    {u"quarts", "quart", false},
    {u"oz", "oz", false},
    {u"oz.", "oz", false},
    {u"ounce", "oz", false},
    {u"ounces", "oz", false},
    {u"lb", "lb", false},
    {u"lb.", "lb", false},
    {u"lbs", "lb", false},
    {u"lbs.", "lb", false},
    {u"pound", "lb", false},
    {u"pounds", "lb", false},
    {u"pinch", "pinch", false},
    {u"pinches", "pinch", false},
    {u"clove", "clove", false},
    {u"cloves", "clove", false},
    // French
    {u"c. à s.", "spoon", false},
    {u"c.à s.", "spoon", false},
    {u"c.à.s.", "spoon", false},
    {u"càs", "spoon", false},
    {u"cuillère à soupe", "spoon", false},
    {u"cuillères à soupe", "spoon", false},
    {u"c. à c.", "small spoon", false},
    {u"c.à c.", "small spoon", false},
    {u"c.à.c.", "small spoon", false},
    {u"càc", "small spoon", false},
    {u"cuillère à café", "small spoon", false},
    {u"cuillères à café", "small spoon", false},
    {u"tasse", "glass", false},
    {u"tasses", "glass", false},
    {u"pincée", "pinch", false},
    {u"pincées", "pinch", false},
    {u"gousse", "clove", false},
    {u"gousses", "clove", false},
    // German
    {u"EL", "spoon", true},
    {u"Essl.", "spoon", false},
    {u"Esslöffel", "spoon", false},
    {u"TL", "small spoon", true},
    {u"Teel.", "small spoon", false},
    {u"Teelöffel", "small spoon", false},
    {u"Tasse", "glass", true},
    {u"Tassen", "glass", true},
    {u"Prise", "pinch", true},
    {u"Prisen", "pinch", true},
    {u"Zehe", "clove", true},
    {u"Zehen", "clove", true},
    // Spanish
    {u"cucharada", "spoon", false},
    {u"cucharadas", "spoon", false},
    {u"cucharadita", "small spoon", false},
    {u"cucharaditas", "small spoon", false},
    {u"taza", "glass", false},
    {u"tazas", "glass", false},
    {u"pizca", "pinch", false},
    {u"diente", "clove", false},
    {u"dientes", "clove", false},
    // Italian
    {u"cucchiaio", "spoon", false},
    {u"cucchiai", "spoon", false},
    {u"cucchiaino", "small spoon", false},
    {u"cucchiaini", "small spoon", false},
    {u"tazza", "glass", false},
    {u"tazze", "glass", false},
    {u"pizzico", "pinch", false},
    {u"spicchio", "clove", false},
    {u"spicchi", "clove", false},
    // Polish
    {u"łyżka", "spoon", false},
    {u"łyżki", "spoon", false},
    {u"łyżek", "spoon", false},
    {u"łyżeczka", "small spoon", false},
    {u"łyżeczki", "small spoon", false},
    {u"łyżeczek", "small spoon", false},
    {u"szklanka", "glass", false},
    {u"szklanki", "glass", false},
    {u"szklanek", "glass", false},
    {u"szczypta", "pinch", false},
    {u"ząbek", "clove", false},
    {u"ząbki", "clove", false},
    {u"ząbków", "clove", false},
    // Russian
    {u"ст. л.", "spoon", false},
    {u"ст.л.", "spoon", false},
    {u"ст. ложки", "spoon", false},
    {u"ч. л.", "small spoon", false},
    {u"ч.л.", "small spoon", false},
    {u"ч. ложки", "small spoon", false},
    {u"стакан", "glass", false},
    {u"стакана", "glass", false},
    {u"стаканов", "glass", false},
    {u"щепотка", "pinch", false},
    {u"зубчик", "clove", false},
    {u"зубчика", "clove", false},
    {u"зубчиков", "clove", false},
    {u"г", "g", false},
    {u"кг", "kg", false},
    {u"мл", "ml", false},
    {u"л", "l", false},
};

bool endsWord(QStringView text, qsizetype at)
{
    if (at >= text.size())
        return true;
    const QChar c = text[at];
    // "c." ends with its dot; "c.flour" would not be a cup but nobody writes that.
    return !c.isLetterOrNumber() && c != u'\'' && c != u'’';
}

// The spellings are grouped by how they begin: those of four letters and more by their first
// four, case folded, and the shorter ones by all of theirs. A text then finds the few spellings
// it may begin with by its own first four letters, three, two and one, the longest first, in a
// table looked up at once, rather than by comparing with many.
constexpr int kHeadLetters = 4;

// The first `length` UTF-16 units of a text, one in each 16 bits.
struct Head
{
    std::uint64_t units = 0;
    int length = 0;
    bool operator==(const Head&) const = default;
};

template <typename Unit16> Head headOf(const Unit16* text, int length)
{
    Head h{0, length};
    for (int i = 0; i < length; ++i)
        h.units |= std::uint64_t(text[i]) << (16 * i);
    return h;
}

struct Spelling
{
    QStringView text; // as the table writes it, for the spellings whose case matters
    QString folded;   // case folded, for the others
    const Unit* unit;
    bool exactCase;
};

// The spellings of one beginning, the longest first and those of one length in the order of
// kAliases, so that the first that matches is the longest.
struct Spellings
{
    Head head;
    std::vector<Spelling> longestFirst;
};

// Letters, case folded, as a set: ASCII ones exactly, any other by its lowest seven bits (so a
// letter not in the set is surely none of them).
struct LetterSet
{
    std::uint64_t bits[4] = {};
    static unsigned placeOf(char16_t c) { return c < 0x80 ? c : 0x80 | (c & 0x7f); }
    void add(char16_t c) { bits[placeOf(c) >> 6] |= std::uint64_t(1) << (placeOf(c) & 63); }
    bool holds(char16_t c) const { return bits[placeOf(c) >> 6] >> (placeOf(c) & 63) & 1; }
};

// The groups, and an open table of their places with at least twice as many places as groups,
// so that a group is nearly always at the first place looked at.
struct SpellingTable
{
    std::vector<Spellings> groups;
    std::vector<int> places; // an index into groups, or -1
    int placeBits = 0;
    // The letters spellings have at each of their first places: a text whose letter at one
    // place is none of them begins with no group as long as that, or longer.
    LetterSet letters[kHeadLetters];
};

quint32 firstPlace(const Head& head, int placeBits)
{
    const std::uint64_t mixed =
        (head.units ^ std::uint64_t(head.length) << 62) * 0x9e3779b97f4a7c15u;
    return quint32(mixed >> (64 - placeBits));
}

const SpellingTable& spellingTable()
{
    static const SpellingTable table = [] {
        SpellingTable t;
        for (const Alias& a : kAliases) {
            const QStringView text(a.text);
            const QString folded = text.toString().toCaseFolded();
            const Head head =
                headOf(folded.utf16(), int(std::min<qsizetype>(text.size(), kHeadLetters)));
            auto group = std::find_if(t.groups.begin(), t.groups.end(),
                                      [&head](const Spellings& g) { return g.head == head; });
            if (group == t.groups.end())
                group = t.groups.insert(t.groups.end(), Spellings{head, {}});
            group->longestFirst.push_back({text, folded, unitById(a.id), a.exactCase});
            for (int i = 0; i < head.length; ++i)
                t.letters[i].add(folded[i].unicode());
        }
        for (Spellings& group : t.groups)
            std::stable_sort(
                group.longestFirst.begin(), group.longestFirst.end(),
                [](const Spelling& x, const Spelling& y) { return x.text.size() > y.text.size(); });
        while ((size_t(1) << t.placeBits) < 2 * t.groups.size())
            ++t.placeBits;
        t.places.assign(size_t(1) << t.placeBits, -1);
        const quint32 mask = (quint32(1) << t.placeBits) - 1;
        for (size_t g = 0; g < t.groups.size(); ++g) {
            quint32 place = firstPlace(t.groups[g].head, t.placeBits);
            while (t.places[place] >= 0)
                place = (place + 1) & mask;
            t.places[place] = int(g);
        }
        return t;
    }();
    return table;
}

const Spellings* spellingsStarting(const SpellingTable& table, const Head& head)
{
    const quint32 mask = (quint32(1) << table.placeBits) - 1;
    for (quint32 place = firstPlace(head, table.placeBits);; place = (place + 1) & mask) {
        const int g = table.places[place];
        if (g < 0)
            return nullptr;
        if (table.groups[size_t(g)].head == head)
            return &table.groups[size_t(g)];
    }
}

} // namespace

const Unit* unitById(const char* id)
{
    for (const Unit& u : units())
        if (std::strcmp(u.id, id) == 0)
            return &u;
    return nullptr;
}

std::optional<UnitMatch> unitAt(QStringView text)
{
    // The start of the text case folded, letter by letter as a case-blind comparison folds it,
    // as far as a spelling that may match reaches.
    char16_t folded[64];
    constexpr qsizetype kRoom = sizeof folded / sizeof *folded;
    qsizetype foldedSize = 0;
    const auto foldTo = [&](qsizetype size) {
        for (; foldedSize < size; ++foldedSize)
            folded[foldedSize] = foldedLetter(text[foldedSize]);
    };
    const SpellingTable& table = spellingTable();
    // As far as the spellings' first letters may match: most texts that are no unit end early.
    const qsizetype headSize = std::min<qsizetype>(text.size(), kHeadLetters);
    while (foldedSize < headSize) {
        folded[foldedSize] = foldedLetter(text[foldedSize]);
        if (!table.letters[foldedSize].holds(folded[foldedSize]))
            break;
        ++foldedSize;
    }
    const Head longest = headOf(folded, int(foldedSize));
    for (int letters = int(foldedSize); letters > 0; --letters) {
        const std::uint64_t kept =
            letters == kHeadLetters ? ~std::uint64_t(0) : (std::uint64_t(1) << 16 * letters) - 1;
        const Spellings* group = spellingsStarting(table, Head{longest.units & kept, letters});
        if (!group)
            continue;
        for (const Spelling& s : group->longestFirst) {
            const qsizetype size = s.text.size();
            if (size > text.size() || size > kRoom)
                continue;
            foldTo(size);
            const bool same = s.exactCase ? text.first(size) == s.text
                                          : std::equal(folded + letters, folded + size,
                                                       s.folded.constData() + letters);
            if (same && endsWord(text, size))
                return UnitMatch{s.unit, size};
        }
    }
    return std::nullopt;
}

MealMasterUnit mealMasterUnit(QStringView code)
{
    struct Code
    {
        const char16_t* code;
        const char* id; // nullptr: a code of no measure
    };
    static constexpr Code kCodes[] = {
        {u"x", nullptr},  {u"sm", nullptr}, {u"md", nullptr}, {u"lg", nullptr}, {u"cn", nullptr},
        {u"pk", nullptr}, {u"pn", "pinch"}, {u"dr", nullptr}, {u"ds", nullptr}, {u"ct", nullptr},
        {u"bn", nullptr}, {u"sl", nullptr}, {u"ea", nullptr}, {u"t", "tsp"},    {u"ts", "tsp"},
        {u"T", "tbsp"},   {u"tb", "tbsp"},  {u"fl", "fl oz"}, {u"c", "cup"},    {u"pt", "pint"},
        {u"qt", "quart"}, {u"ga", nullptr}, {u"oz", "oz"},    {u"lb", "lb"},    {u"ml", "ml"},
        {u"cb", "ml"},    {u"cl", "cl"},    {u"dl", "dl"},    {u"l", "l"},      {u"mg", "mg"},
        {u"cg", nullptr}, {u"dg", nullptr}, {u"g", "g"},      {u"kg", "kg"},
    };
    // The codes with their units found once: a line's column is held against them all.
    struct KnownCode
    {
        QStringView code;
        const Unit* unit;
    };
    static const std::vector<KnownCode> kKnown = [] {
        std::vector<KnownCode> known;
        for (const Code& c : kCodes)
            known.push_back({QStringView(c.code), c.id ? unitById(c.id) : nullptr});
        return known;
    }();
    const QStringView trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return {true, nullptr};
    for (const KnownCode& c : kKnown) {
        if (trimmed == c.code)
            return {true, c.unit};
    }
    return {false, nullptr};
}

} // namespace kitchen
