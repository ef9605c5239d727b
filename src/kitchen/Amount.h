#pragma once
// An exact amount: a fraction of two whole numbers, always in lowest terms with a positive
// denominator. Scaling "1/3 cup" by 3 gives exactly 1 cup, which floating point does not.
// Arithmetic that would leave 64 bits gives no value, so a hostile line cannot wrap around.

#include <cstdint>
#include <optional>

namespace kitchen {

struct Amount
{
    std::int64_t num = 0;
    std::int64_t den = 1;

    bool operator==(const Amount&) const = default;
    double toDouble() const { return double(num) / double(den); }
    bool isWhole() const { return den == 1; }
};

// num/den in lowest terms; none when den is 0 or the result does not fit.
std::optional<Amount> makeAmount(std::int64_t num, std::int64_t den);
std::optional<Amount> multiply(Amount a, Amount b);
std::optional<Amount> add(Amount a, Amount b);
std::optional<Amount> divide(Amount a, Amount b);
bool less(Amount a, Amount b);
// The nearest multiple of 1/den (halves rounded up).
Amount roundTo(Amount a, std::int64_t den);

// A running total, as a shopping list adds up many amounts: the value adding them one by one
// with add() gives, refused where add() would give none, but brought to lowest terms only where
// its fraction would otherwise leave 64 bits. Amounts of one denominator, as a unit's are, then
// add without a greatest common divisor each time.
class AmountSum
{
public:
    explicit AmountSum(Amount first) : num_(first.num), den_(first.den) {}
    // Adds `a`; false, and the total as it was, where add() would give no value.
    bool add(Amount a);
    Amount value() const; // in lowest terms

private:
    std::int64_t num_;
    std::int64_t den_; // positive
};

} // namespace kitchen
