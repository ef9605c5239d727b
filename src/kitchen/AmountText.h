#pragma once
// Writes an amount as a cook writes one: "1½" (or "1 1/2" where the recipe wrote fractions that
// way), "0.75" or "0,75" where it wrote decimals, whole grams and millilitres.

#include "kitchen/Amount.h"
#include "kitchen/IngredientLine.h"
#include "kitchen/TextOut.h"

#include <QString>

namespace kitchen {

struct Style
{
    Notation notation = Notation::Vulgar;
    QChar decimalMark = u'.';
};

// Halves, thirds, quarters, fifths, sixths and eighths are what measuring cups and spoons hold;
// anything finer is written rounded to eighths.
bool measurable(Amount a);

// `unit` may be null (a count: "3 eggs").
QString amountText(Amount value, Style style, const Unit* unit);
// The same, appended to `out`.
void appendAmountText(TextOut& out, Amount value, Style style, const Unit* unit);

// A unit word in the number the amount asks for: "cup" or "cups", "łyżka", "łyżki" or "łyżek";
// any other unit text as it is.
QString unitWordFor(const QString& unitText, Amount value);
// The same, appended to `out`.
void appendUnitWord(TextOut& out, QStringView unitText, Amount value);

} // namespace kitchen
