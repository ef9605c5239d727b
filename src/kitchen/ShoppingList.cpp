#include "kitchen/ShoppingList.h"

#include "kitchen/AmountText.h"
#include "kitchen/IngredientLine.h"
#include "kitchen/Lines.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <optional>
#include <string>

namespace kitchen {

namespace {

// A key is written into room kept from line to line; a QString is made of it only for a new
// entry.
using KeyText = std::u16string;

void appendText(KeyText& key, QStringView text)
{
    key.append(text.utf16(), size_t(text.size()));
}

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
    // ASCII, as most names are, is lowered in one pass as it is written.
    const size_t at = key.size();
    key.resize(at + size_t(name.size()));
    char16_t* to = key.data() + at;
    bool ascii = true;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        ascii = ascii && u < 0x80;
        *to++ = u >= u'A' && u <= u'Z' ? char16_t(u + (u'a' - u'A')) : u;
    }
    if (!ascii) {
        key.resize(at);
        appendText(key, name.toString().toLower()); // as QString lowers every script
    }
    const auto endsWith = [&key](std::u16string_view tail) { return key.ends_with(tail); };
    if (endsWith(u"oes") || endsWith(u"ches") || endsWith(u"shes"))
        key.resize(key.size() - 2);
    else if (endsWith(u"s") && !endsWith(u"ss"))
        key.pop_back();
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
        key += u"count";
    } else if (unit->measure == Measure::Piece) {
        for (const char* c = unit->id; *c; ++c)
            key.push_back(char16_t(*c));
    } else {
        key += unit->measure == Measure::Volume ? u"volume" : u"mass";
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
    // text where it was); a view compares as quickly as the bytes do.
    QHash<QStringView, size_t> byKey;
    // Each line names a recipe once, however many of its lines or of recipes of that name it
    // adds up. Names are numbered as they first come; a line knows the last name it took, and
    // only a name that came before, in an earlier recipe, has to be looked for among its names.
    QHash<QString, quint32> nameNumbers;
    nameNumbers.reserve(qsizetype(recipes.size()));
    QStringList names;                   // by their numbers
    KeyText key;                         // each line's, written into the same room
    std::array<Found, kMostFound> found; // the line reader's room, kept from line to line
    for (const ListedRecipe& recipe : recipes) {
        auto number = nameNumbers.constFind(recipe.name);
        const bool nameCameBefore = number != nameNumbers.cend();
        if (!nameCameBefore) {
            number = nameNumbers.insert(recipe.name, quint32(names.size()));
            names << recipe.name;
        }
        const auto nameOnce = [&, n = *number](Entry& e) {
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
            key.clear();
            if (count == 1 && !found.front().quantity.high && !found.front().columns) {
                const Found& f = found.front();
                const qsizetype restFrom = f.unitEnd >= 0 ? f.unitEnd : f.amountEnd;
                name = trimmedText(line.sliced(restFrom));
                measured = inBase(f.quantity.low, f.unit, base);
                appendMeasureKey(key, f.unit);
                key += u'|';
                appendNameKey(key, name);
            }
            if (!measured || name.isEmpty()) {
                // Kept as written: one line per distinct text.
                key.assign(u"line|");
                appendText(key, line);
                measured = false;
            }
            const auto at = byKey.constFind(QStringView(key.data(), qsizetype(key.size())));
            if (at == byKey.cend()) {
                Entry e;
                e.key = QString::fromUtf16(key.data(), qsizetype(key.size()));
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
                byKey.insert(QStringView(entries.back().key), entries.size() - 1);
                return;
            }
            Entry& e = entries[*at];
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
