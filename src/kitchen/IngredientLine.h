#pragma once
// Reads the quantity of an ingredient line as a cook writes it: "2 cups flour", "1½ tbsp oil",
// "200g Butter", "2-3 Zehen Knoblauch", "1,5 l Milch", "½ łyżeczki soli", and the column layout
// of a MealMaster line ("  1 1/2 c  flour", two ingredients side by side included). A line
// without a quantity ("salt to taste", a heading) gives none and is never changed.

#include "kitchen/Amount.h"
#include "kitchen/Units.h"

#include <QString>
#include <QStringView>
#include <array>
#include <optional>
#include <vector>

namespace kitchen {

// How the amount was written, so a scaled one is written the same way.
enum class Notation {
    Whole,   // 2
    Decimal, // 1.5 or 1,5
    Ascii,   // 1/2, 1 1/2
    Vulgar,  // ½, 1½, 1 ½
};

struct Quantity
{
    Amount low;
    std::optional<Amount> high; // a range, "2-3" or "2 to 3"
};

// One quantity found in a line, with where its text stands.
struct Found
{
    Quantity quantity;
    Notation notation = Notation::Whole;
    QChar decimalMark = u'.';
    qsizetype amountStart = 0, amountEnd = 0; // the amount's text, range included
    QStringView rangeSeparator;               // as written: "-", " - ", " to " (static text)
    const Unit* unit = nullptr;
    qsizetype unitStart = -1, unitEnd = -1; // the unit's text, if any
    bool columns = false;                   // a MealMaster line: amount in 7 columns, unit in 2
};

// Every quantity of the line: none, one, or two for a two-column MealMaster line.
std::vector<Found> readLine(QStringView line);
// The same into `out`, for a reader of many lines that should not allocate for each: how many
// it found.
inline constexpr int kMostFound = 2;
int readLine(QStringView line, std::array<Found, kMostFound>& out);

// Digits in one number: nine keep every product of two amounts within 64 bits. A run of more
// digits is no quantity.
inline constexpr int kMostDigits = 9;

// A number as the line reader reads one, alone ("½", "2", "1.5", "3/4", "1 1/2"); for the scale
// dialog's factor.
std::optional<Amount> readNumber(QStringView text);
// Whether `text` is a number but for a whole part of more than kMostDigits digits
// ("99999999999", "12345678901.5"), which readNumber() refuses: a number too large to hold.
bool tooLargeNumber(QStringView text);

} // namespace kitchen
