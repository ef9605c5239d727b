#include "kitchen/Amount.h"

#include <numeric>

namespace kitchen {

namespace {

using Wide = __int128;

std::optional<Amount> reduce(Wide num, Wide den)
{
    if (den == 0)
        return std::nullopt;
    if (den < 0) {
        num = -num;
        den = -den;
    }
    Wide a = num < 0 ? -num : num;
    Wide b = den;
    while (b != 0) {
        const Wide t = a % b;
        a = b;
        b = t;
    }
    if (a > 1) {
        num /= a;
        den /= a;
    }
    constexpr Wide kMax = INT64_MAX;
    if (num > kMax || num < -kMax || den > kMax)
        return std::nullopt;
    return Amount{std::int64_t(num), std::int64_t(den)};
}

} // namespace

std::optional<Amount> makeAmount(std::int64_t num, std::int64_t den)
{
    return reduce(num, den);
}

std::optional<Amount> multiply(Amount a, Amount b)
{
    return reduce(Wide(a.num) * b.num, Wide(a.den) * b.den);
}

std::optional<Amount> add(Amount a, Amount b)
{
    return reduce(Wide(a.num) * b.den + Wide(b.num) * a.den, Wide(a.den) * b.den);
}

std::optional<Amount> divide(Amount a, Amount b)
{
    return reduce(Wide(a.num) * b.den, Wide(a.den) * b.num);
}

bool less(Amount a, Amount b)
{
    return Wide(a.num) * b.den < Wide(b.num) * a.den;
}

Amount roundTo(Amount a, std::int64_t den)
{
    // floor((a * den) + 1/2) / den, in wide arithmetic so it cannot overflow.
    const Wide scaled = Wide(a.num) * den * 2 + a.den;
    Wide twice = Wide(a.den) * 2;
    Wide q = scaled / twice;
    if (scaled % twice != 0 && scaled < 0)
        --q;
    if (auto r = reduce(q, den))
        return *r;
    return a;
}

} // namespace kitchen
