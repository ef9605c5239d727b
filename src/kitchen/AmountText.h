#pragma once
// Writes an amount as a cook writes one: "1½" (or "1 1/2" where the recipe wrote fractions that
// way), "0.75" or "0,75" where it wrote decimals, whole grams and millilitres.

#include "kitchen/Amount.h"
#include "kitchen/IngredientLine.h"

#include <QString>

namespace kitchen {

struct Style
{
    Notation notation = Notation::Vulgar;
    QChar decimalMark = u'.';
};

// `unit` may be null (a count: "3 eggs").
QString amountText(Amount value, Style style, const Unit* unit);

} // namespace kitchen
