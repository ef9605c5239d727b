#include "kitchen/ShoppingList.h"

#include "kitchen/AmountText.h"
#include "kitchen/IngredientLine.h"
#include "kitchen/KeyIndex.h"
#include "kitchen/Lines.h"
#include "kitchen/TextOut.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace kitchen {

using namespace std::string_view_literals;

namespace {

// A key is written into room kept from line to line; a QString is made of it only for a new
// entry.
using KeyText = TextOut;

// The ingredient's name as the list compares it, appended to `key`: without blanks at its ends,
// a leading "of", case, and an English plural's ending, so "Onions" and "onion" are one
// ingredient. What `key` holds already ends with a character that is no letter.
void appendNameKey(KeyText& key, QStringView rest)
{
    QStringView name = trimmedText(rest);
    static constexpr QStringView kLeads[] = {u"of ", u"- "};
    for (const QStringView lead : kLeads) {
        if (name.size() >= lead.size() &&
            std::equal(lead.begin(), lead.end(), name.begin(),
                       [](QChar l, QChar c) { return foldedLetter(c) == l.unicode(); }))
            name = trimmedText(name.sliced(lead.size()));
    }
    // Lowered letter by letter as it is written. Every letter of the Basic Multilingual Plane
    // but one lowers to one letter, as QString::toLower lowers it; that one (U+0130, a capital I
    // with a dot, lowered to two) and letters beyond the plane are lowered by QString.
    const qsizetype at = key.size();
    char16_t* to = key.extend(name.size());
    bool byLetter = true;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            *to++ = u >= u'A' && u <= u'Z' ? char16_t(u + (u'a' - u'A')) : u;
        } else if (u != 0x130 && !c.isSurrogate()) {
            *to++ = char16_t(QChar::toLower(char32_t(u)));
        } else {
            byLetter = false;
            break;
        }
    }
    if (!byLetter) {
        key.truncate(at);
        key.append(name.toString().toLower());
    }
    if (key.endsWith(u"oes"sv) || key.endsWith(u"ches"sv) || key.endsWith(u"shes"sv))
        key.truncate(key.size() - 2);
    else if (key.endsWith(u"s"sv) && !key.endsWith(u"ss"sv))
        key.truncate(key.size() - 1);
}

struct Entry
{
    QString name; // as written where the amount was largest
    Amount nameAmount{0, 1};
    std::optional<AmountSum> base; // the total in millilitres, grams or pieces
    // The units its lines were written in, each as a recipe wrote it, in the order seen.
    std::vector<std::pair<const Unit*, QString>> units;
    Style style;
    int merged = 0; // how many lines it adds up
    QString text;   // for a line that is not merged
    QString key;
    std::vector<quint32> recipes;   // the numbers of the recipe names it comes from
    quint32 lastName = ~quint32(0); // the last of them
};

// The ingredient's measure as the list merges it: a unit's measure, or a plain count.
void appendMeasureKey(KeyText& key, const Unit* unit)
{
    if (!unit) {
        key.append(u"count"sv);
    } else if (unit->measure == Measure::Piece) {
        for (const char* c = unit->id; *c; ++c)
            key.append(char16_t(*c));
    } else {
        key.append(unit->measure == Measure::Volume ? u"volume"sv : u"mass"sv);
    }
}

// The amount in millilitres, grams or pieces into `out`; false where it would leave 64 bits.
// (Not an optional: one copied from line to line costs more than the multiplication.)
bool inBase(Amount a, const Unit* unit, Amount& out)
{
    if (!unit || unit->measure == Measure::Piece) {
        out = a;
        return true;
    }
    const auto v = multiply(a, unit->base);
    if (v)
        out = *v;
    return v.has_value();
}

// The sum written in the largest unit its recipes used that holds it as a cook measures (1¼
// cups rather than 20 tablespoons), else the smallest (700 g rather than 0.7 kg).
QString mergedText(const Entry& e)
{
    const Unit* unit = e.units.empty() ? nullptr : e.units.front().first;
    QString unitText = e.units.empty() ? QString() : e.units.front().second;
    const Amount total = e.base->value();
    Amount value = total;
    if (unit && unit->measure != Measure::Piece) {
        auto byBase = e.units;
        std::sort(byBase.begin(), byBase.end(),
                  [](const auto& a, const auto& b) { return less(b.first->base, a.first->base); });
        for (const auto& [u, text] : byBase) {
            const auto v = divide(total, u->base);
            if (v && (u == byBase.back().first || (!less(*v, Amount{1, 1}) && measurable(*v)))) {
                unit = u;
                unitText = text;
                value = *v;
                break;
            }
        }
    }
    Style style = e.style;
    if (unit && unit->decimals && style.notation == Notation::Whole)
        style.notation = Notation::Decimal;
    QString text = amountText(value, style, unit);
    if (unit)
        text += u' ' + unitWordFor(unitText, value);
    return text + u' ' + e.name;
}

} // namespace

ShoppingList shoppingLines(const std::vector<ListedRecipe>& recipes)
{
    std::vector<Entry> entries;
    // Views into the entries' keys, which never change once made (a moved QString keeps its
    // text where it was).
    KeyIndex byKey;
    // Each line names a recipe once, however many of its lines or of recipes of that name it
    // adds up. Names are numbered as they first come; a line knows the last name it took, and
    // only a name that came before, in an earlier recipe, has to be looked for among its names.
    KeyIndex nameNumbers;                // views into the recipes' names
    QStringList names;                   // by their numbers
    KeyText key(256);                    // each line's, written into the same room
    std::array<Found, kMostFound> found; // the line reader's room, kept from line to line
    for (const ListedRecipe& recipe : recipes) {
        const size_t nameHash = nameNumbers.hashOf(recipe.name);
        size_t number = nameNumbers.find(recipe.name, nameHash);
        const bool nameCameBefore = number != KeyIndex::kNone;
        if (!nameCameBefore) {
            number = size_t(names.size());
            nameNumbers.insert(recipe.name, nameHash, number);
            names << recipe.name;
        }
        const auto nameOnce = [&, n = quint32(number)](Entry& e) {
            if (e.lastName == n)
                return;
            e.lastName = n;
            if (!nameCameBefore ||
                std::find(e.recipes.begin(), e.recipes.end(), n) == e.recipes.end())
                e.recipes.push_back(n);
        };
        forEachLine(recipe.ingredients, [&](QStringView raw, bool) {
            const QStringView line = trimmedText(raw);
            if (line.isEmpty() || line.endsWith(u':'))
                return;
            const int count = readLine(line, found);
            Amount base;
            bool measured = false;
            QStringView name;
            key.truncate(0);
            if (count == 1 && !found.front().quantity.high && !found.front().columns) {
                const Found& f = found.front();
                const qsizetype restFrom = f.unitEnd >= 0 ? f.unitEnd : f.amountEnd;
                name = trimmedText(line.sliced(restFrom));
                measured = inBase(f.quantity.low, f.unit, base);
                appendMeasureKey(key, f.unit);
                key.append(u'|');
                appendNameKey(key, name);
            }
            if (!measured || name.isEmpty()) {
                // Kept as written: one line per distinct text.
                key.truncate(0);
                key.append(u"line|"sv);
                key.append(line);
                measured = false;
            }
            const QStringView keyText = key.written();
            const size_t hash = byKey.hashOf(keyText);
            const size_t at = byKey.find(keyText, hash);
            if (at == KeyIndex::kNone) {
                Entry e;
                e.key = keyText.toString();
                e.text = line.toString();
                if (measured) {
                    const Found& f = found.front();
                    e.base = AmountSum(base);
                    e.name = name.toString();
                    e.nameAmount = f.quantity.low;
                    if (f.unit)
                        e.units.emplace_back(
                            f.unit, line.sliced(f.unitStart, f.unitEnd - f.unitStart).toString());
                    e.style = Style{f.notation, f.decimalMark};
                    e.merged = 1;
                }
                nameOnce(e);
                entries.push_back(std::move(e));
                byKey.insert(entries.back().key, hash, entries.size() - 1);
                return;
            }
            Entry& e = entries[at];
            nameOnce(e);
            if (!measured)
                return;
            const Found& f = found.front();
            if (!e.base->add(base))
                return; // past what an amount holds: the total stays what it was
            ++e.merged;
            if (less(e.nameAmount, f.quantity.low)) {
                e.name = name.toString();
                e.nameAmount = f.quantity.low;
            }
            if (f.unit && std::none_of(e.units.begin(), e.units.end(),
                                       [&](const auto& seen) { return seen.first == f.unit; }))
                e.units.emplace_back(f.unit,
                                     line.sliced(f.unitStart, f.unitEnd - f.unitStart).toString());
            if (f.notation == Notation::Decimal)
                e.style.decimalMark = f.decimalMark;
        });
    }
    ShoppingList list;
    list.lines.reserve(entries.size());
    for (Entry& e : entries)
        list.lines.push_back({e.merged > 1 ? mergedText(e) : std::move(e.text), std::move(e.key),
                              std::move(e.recipes)});
    list.recipeNames = std::move(names);
    return list;
}

QString ShoppingList::recipesOf(const ShoppingLine& line) const
{
    QString text;
    for (size_t i = 0; i < line.recipes.size(); ++i) {
        if (i > 0)
            text += QStringLiteral(", ");
        text += recipeNames[qsizetype(line.recipes[i])];
    }
    return text;
}

QString shoppingText(const ShoppingList& list, const QStringList& bought)
{
    QString text;
    for (const ShoppingLine& l : list.lines) {
        text += bought.contains(l.key) ? QStringLiteral("[x] ") : QStringLiteral("[ ] ");
        text += l.text;
        text += QStringLiteral("  (") + list.recipesOf(l) + u')';
        text += QStringLiteral("\r\n");
    }
    return text;
}

} // namespace kitchen
