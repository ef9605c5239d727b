#pragma once
// The units cooks write after an amount, in the languages the program's users write recipes in,
// and what each is worth: volumes in millilitres, masses in grams, exactly. A pinch or a clove is
// a unit too, but of nothing that converts.

#include "kitchen/Amount.h"

#include <QChar>
#include <QStringView>
#include <optional>

namespace kitchen {

enum class Measure { Volume, Mass, Piece };
enum class System { Metric, US, Neither };

struct Unit
{
    const char* id; // "cup", "tbsp", "g", ...: one per unit, whatever the language
    Measure measure;
    System system;
    Amount base; // millilitres or grams; nothing for a piece
    // Written in decimals ("0.75 kg"); spoons, cups and pieces take fractions ("¾ cup").
    bool decimals = false;
};

struct UnitMatch
{
    const Unit* unit;
    qsizetype length; // of the unit's text as written
};

// The unit written at the start of `text`, the longest that stands as a word of its own.
std::optional<UnitMatch> unitAt(QStringView text);
// The unit column of a MealMaster ingredient line: two letters ("c ", "tb", "lb"...) or blank.
// A code of no measure ("ea", "sm") or a blank column is known but has no unit.
struct MealMasterUnit
{
    bool known;
    const Unit* unit;
};
MealMasterUnit mealMasterUnit(QStringView code);
const Unit* unitById(const char* id);

// A letter case folded as a case-blind comparison folds it; ASCII without a call into Qt.
inline char16_t foldedLetter(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u >= u'A' && u <= u'Z' ? char16_t(u + (u'a' - u'A')) : u;
    return c.toCaseFolded().unicode();
}

} // namespace kitchen
