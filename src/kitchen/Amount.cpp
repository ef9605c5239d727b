#include "kitchen/Amount.h"

#include <utility>

namespace kitchen {

namespace {

using Wide = __int128;

// The greatest common divisor by shifts and subtractions (Stein's), which is much quicker than
// Euclid's divisions on the large denominators of US measures in millilitres.
std::uint64_t gcd64(std::uint64_t a, std::uint64_t b)
{
    if (a > b)
        std::swap(a, b);
    if (a <= 1)
        return a == 0 ? b : 1;
    // A division costs as much as many shifts: only a very uneven pair (a small numerator over
    // a large denominator) is worth one first.
    if ((b >> 24) > a) {
        b %= a;
        if (b == 0)
            return a;
    }
    const int shift = __builtin_ctzll(a | b);
    a >>= __builtin_ctzll(a);
    // An odd part of one has nothing left to share: most pairs of a fraction end so, early.
    while (a != 1) {
        b >>= __builtin_ctzll(b);
        if (a > b)
            std::swap(a, b);
        b -= a;
        if (b == 0)
            break;
    }
    return a << shift;
}

// |n|, for any n, INT64_MIN too.
std::uint64_t magnitude(std::int64_t n)
{
    return n < 0 ? 0 - std::uint64_t(n) : std::uint64_t(n);
}

std::optional<Amount> reduce(Wide num, Wide den)
{
    if (den == 0)
        return std::nullopt;
    constexpr Wide kMax = INT64_MAX;
    // Within 64 bits, as nearly every amount is, without the slow wide division.
    if (num <= kMax && num >= -kMax && den <= kMax && den >= -kMax) {
        std::int64_t n = std::int64_t(num);
        std::int64_t d = std::int64_t(den);
        if (d < 0) {
            n = -n;
            d = -d;
        }
        const std::uint64_t g = gcd64(std::uint64_t(n < 0 ? -n : n), std::uint64_t(d));
        if (g > 1) {
            n /= std::int64_t(g);
            d /= std::int64_t(g);
        }
        return Amount{n, d};
    }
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
    std::int64_t product;
    if (a.den == 1 && b.den == 1 && !__builtin_mul_overflow(a.num, b.num, &product) &&
        product != INT64_MIN)
        return Amount{product, 1};
    // Both in lowest terms: what one numerator shares with the other denominator cancels
    // before the products, which then are in lowest terms too (and seldom leave 64 bits).
    const std::int64_t g1 = std::int64_t(gcd64(magnitude(a.num), std::uint64_t(b.den)));
    const std::int64_t g2 = std::int64_t(gcd64(magnitude(b.num), std::uint64_t(a.den)));
    // Divisions only where something cancels.
    const auto over = [](std::int64_t n, std::int64_t g) { return g > 1 ? n / g : n; };
    std::int64_t num, den;
    if (g1 > 0 && g2 > 0 && !__builtin_mul_overflow(over(a.num, g1), over(b.num, g2), &num) &&
        !__builtin_mul_overflow(over(a.den, g2), over(b.den, g1), &den) && num != INT64_MIN)
        return Amount{num, den};
    return reduce(Wide(a.num) * b.num, Wide(a.den) * b.den);
}

std::optional<Amount> add(Amount a, Amount b)
{
    // Amounts of one unit share their denominator: no products are needed then.
    if (a.den == b.den && a.den != 1)
        return reduce(Wide(a.num) + b.num, a.den);
    // Whole numbers, as counts, grams and millilitres mostly are, need no common denominator.
    std::int64_t sum;
    if (a.den == 1 && b.den == 1 && !__builtin_add_overflow(a.num, b.num, &sum) && sum != INT64_MIN)
        return Amount{sum, 1};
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

bool AmountSum::add(Amount a)
{
    const Wide num = a.den == den_ ? Wide(num_) + a.num : Wide(num_) * a.den + Wide(a.num) * den_;
    const Wide den = a.den == den_ ? Wide(den_) : Wide(den_) * a.den;
    constexpr Wide kMax = INT64_MAX;
    // A fraction that fits as it stands fits in lowest terms too; only one that does not has to
    // be reduced to tell, exactly as add() tells.
    if (num <= kMax && num >= -kMax && den <= kMax) {
        num_ = std::int64_t(num);
        den_ = std::int64_t(den);
        return true;
    }
    const auto reduced = reduce(num, den);
    if (!reduced)
        return false;
    num_ = reduced->num;
    den_ = reduced->den;
    return true;
}

Amount AmountSum::value() const
{
    // Within 64 bits as it stands, so within them reduced.
    return *reduce(num_, den_);
}

} // namespace kitchen
