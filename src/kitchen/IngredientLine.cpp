#include "kitchen/IngredientLine.h"

namespace kitchen {

namespace {

// A line longer than this is not an ingredient line anyone typed; it is left alone, which
// also bounds the work a hostile recipe can ask for.
constexpr qsizetype kLongestLine = 4096;

std::optional<Amount> vulgarValue(char16_t c)
{
    switch (c) {
    case u'½':
        return Amount{1, 2};
    case u'⅓':
        return Amount{1, 3};
    case u'⅔':
        return Amount{2, 3};
    case u'¼':
        return Amount{1, 4};
    case u'¾':
        return Amount{3, 4};
    case u'⅕':
        return Amount{1, 5};
    case u'⅖':
        return Amount{2, 5};
    case u'⅗':
        return Amount{3, 5};
    case u'⅘':
        return Amount{4, 5};
    case u'⅙':
        return Amount{1, 6};
    case u'⅚':
        return Amount{5, 6};
    case u'⅐':
        return Amount{1, 7};
    case u'⅛':
        return Amount{1, 8};
    case u'⅜':
        return Amount{3, 8};
    case u'⅝':
        return Amount{5, 8};
    case u'⅞':
        return Amount{7, 8};
    case u'⅑':
        return Amount{1, 9};
    case u'⅒':
        return Amount{1, 10};
    default:
        return std::nullopt;
    }
}

// A vulgar fraction's value ("½"); at once for the many letters that are none (they stand in
// ¼-¾ and ⅐-⅞ only).
[[gnu::always_inline]] inline std::optional<Amount> vulgar(QChar c)
{
    const char16_t u = c.unicode();
    if (char16_t(u - u'¼') > 2 && char16_t(u - u'⅐') > 14)
        return std::nullopt;
    return vulgarValue(u);
}

bool isDigit(QStringView s, qsizetype i)
{
    return i < s.size() && s[i] >= u'0' && s[i] <= u'9';
}

bool isSlash(QStringView s, qsizetype i)
{
    return i < s.size() && (s[i] == u'/' || s[i] == u'⁄');
}

// Digits from i; none past kMostDigits. Read at nearly every place of a line: always inline.
[[gnu::always_inline]] inline std::optional<std::int64_t> digits(QStringView s, qsizetype& i)
{
    std::int64_t v = 0;
    int n = 0;
    while (isDigit(s, i)) {
        if (++n > kMostDigits)
            return std::nullopt;
        v = v * 10 + (s[i].unicode() - u'0');
        ++i;
    }
    if (n == 0)
        return std::nullopt;
    return v;
}

struct Number
{
    Amount value;
    Notation notation = Notation::Whole;
    QChar decimalMark = u'.';
    qsizetype end = 0;
};

// "a/b" from i, or none (i unchanged).
std::optional<Amount> fraction(QStringView s, qsizetype& i)
{
    qsizetype j = i;
    const auto num = digits(s, j);
    if (!num || !isSlash(s, j))
        return std::nullopt;
    ++j;
    const auto den = digits(s, j);
    if (!den || *den == 0)
        return std::nullopt;
    i = j;
    return makeAmount(*num, *den);
}

// The number at i into `n`, or false. (Not an optional: one copied from call to call costs more
// than reading a short number.)
bool number(QStringView s, qsizetype i, Number& n)
{
    const auto found = [&n](Amount value, Notation notation, QChar mark, qsizetype end) {
        n = Number{value, notation, mark, end};
        return true;
    };
    if (i >= s.size())
        return false;
    if (auto v = vulgar(s[i]))
        return found(*v, Notation::Vulgar, u'.', i + 1);
    qsizetype j = i;
    const auto whole = digits(s, j);
    if (!whole)
        return false;
    // "3/4": the digits read are its numerator.
    if (isSlash(s, j)) {
        qsizetype k = j + 1;
        if (const auto den = digits(s, k); den && *den != 0)
            return found(*makeAmount(*whole, *den), Notation::Ascii, u'.', k);
    }
    const Amount w{*whole, 1};
    if (j < s.size()) {
        if (auto v = vulgar(s[j]))
            return found(*add(w, *v), Notation::Vulgar, u'.', j + 1);
        if ((s[j] == u'.' || s[j] == u',') && isDigit(s, j + 1)) {
            const QChar mark = s[j];
            qsizetype k = j + 1;
            const qsizetype from = k;
            const auto decimals = digits(s, k);
            if (!decimals || k - from > 6)
                return false;
            std::int64_t scale = 1;
            for (qsizetype at = from; at < k; ++at)
                scale *= 10;
            if (auto d = makeAmount(*decimals, scale))
                return found(*add(w, *d), Notation::Decimal, mark, k);
            return false;
        }
        // "1 1/2" and "1 ½": a blank, then the fraction.
        if (s[j] == u' ') {
            if (j + 1 < s.size()) {
                if (auto v = vulgar(s[j + 1]))
                    return found(*add(w, *v), Notation::Vulgar, u'.', j + 2);
            }
            qsizetype k = j + 1;
            if (auto f = fraction(s, k); f && less(*f, Amount{1, 1}))
                return found(*add(w, *f), Notation::Ascii, u'.', k);
        }
    }
    return found(w, Notation::Whole, u'.', j);
}

// The range's second half after `at`: "-3", " - 3", "–3", " to 3", into `second`, and its
// separator's text into `separator`; or false.
bool rangeEnd(QStringView s, qsizetype at, Number& second, QStringView& separator)
{
    static constexpr QStringView kSeparators[] = {u"-", u" - ", u"–", u" – ", u" to ", u"-to-"};
    // Each separator begins with one of these.
    if (at + 1 >= s.size())
        return false;
    const QChar first = s[at], next = s[at + 1];
    if (first != u'-' && first != u'–' &&
        (first != u' ' || (next != u'-' && next != u'–' && next != u't')))
        return false;
    for (const QStringView sep : kSeparators) {
        if (s.size() - at < sep.size() || s[at] != sep[0] ||
            (sep.size() > 1 && s[at + 1] != sep[1]))
            continue;
        if (s.sliced(at).startsWith(sep) && number(s, at + sep.size(), second)) {
            separator = sep;
            return true;
        }
    }
    return false;
}

Notation wider(Notation a, Notation b)
{
    // A range is written the way its more telling half is: "1-1½" stays vulgar.
    return a == Notation::Whole ? b : a;
}

// Sets every field of `f` for a quantity that begins with `first`, as far as it is known then.
// Field by field: a whole new Found costs more than the reading of a short line.
void begin(Found& f, const Number& first, bool columns)
{
    f.quantity.low = first.value;
    f.quantity.high.reset();
    f.notation = first.notation;
    f.decimalMark = first.decimalMark;
    f.amountStart = f.amountEnd = 0;
    f.rangeSeparator = {};
    f.unit = nullptr;
    f.unitStart = f.unitEnd = -1;
    f.columns = columns;
}

// A quantity written freely at the start of the line, after blanks and a bullet.
bool freeForm(QStringView s, Found& f)
{
    qsizetype i = 0;
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t'))
        ++i;
    for (const QChar bullet : {u'-', u'•', u'*'}) {
        if (i + 1 < s.size() && s[i] == bullet && s[i + 1] == u' ') {
            i += 2;
            break;
        }
    }
    Number first, second;
    if (!number(s, i, first))
        return false;
    begin(f, first, false);
    f.amountStart = i;
    qsizetype end = first.end;
    if (QStringView separator; rangeEnd(s, end, second, separator)) {
        f.quantity.high = second.value;
        f.notation = wider(f.notation, second.notation);
        if (second.notation == Notation::Decimal)
            f.decimalMark = second.decimalMark;
        f.rangeSeparator = separator;
        end = second.end;
    }
    f.amountEnd = end;
    // What may follow an amount: the end, a blank, or a unit written against it ("200g").
    if (end < s.size() && s[end] != u' ' && s[end] != u'\t' && s[end] != u'\u00a0') {
        const auto unit = unitAt(s.sliced(end));
        if (!unit)
            return false;
        f.unit = unit->unit;
        f.unitStart = end;
        f.unitEnd = end + unit->length;
        return true;
    }
    qsizetype u = end;
    while (u < s.size() && (s[u] == u' ' || s[u] == u'\t' || s[u] == u'\u00a0'))
        ++u;
    if (u < s.size()) {
        if (auto unit = unitAt(s.sliced(u))) {
            f.unit = unit->unit;
            f.unitStart = u;
            f.unitEnd = u + unit->length;
        }
    }
    return true;
}

// A MealMaster column at `at`: seven columns of amount, a blank, two of unit, a blank, then the
// ingredient.
bool columns(QStringView s, qsizetype at, Found& f)
{
    if (s.size() < at + 12 || s[at + 7] != u' ' || s[at + 10] != u' ')
        return false;
    const QStringView amountField = s.sliced(at, 7);
    const MealMasterUnit unit = mealMasterUnit(s.sliced(at + 8, 2));
    if (!unit.known)
        return false;
    const QStringView trimmed = amountField.trimmed();
    if (trimmed.isEmpty())
        return false;
    const qsizetype lead = amountField.indexOf(trimmed.front());
    // The amount must fill its field: "1 1/2", "1-2", never "1 egg".
    Number first, second;
    if (!number(amountField, lead, first))
        return false;
    begin(f, first, true);
    qsizetype end = first.end;
    if (QStringView separator; rangeEnd(amountField, end, second, separator)) {
        f.quantity.high = second.value;
        f.notation = wider(f.notation, second.notation);
        f.rangeSeparator = separator;
        end = second.end;
    }
    if (end != lead + trimmed.size())
        return false;
    f.amountStart = at;
    f.amountEnd = at + 7;
    f.unit = unit.unit;
    f.unitStart = at + 8;
    f.unitEnd = at + 10;
    return true;
}

} // namespace

int readLine(QStringView line, std::array<Found, kMostFound>& out)
{
    if (line.size() > kLongestLine)
        return 0;
    if (columns(line, 0, out[0])) {
        // The second column of a two-column line begins at column 41.
        if (columns(line, 41, out[1]) && line.sliced(11, 30).trimmed().size() > 0)
            return 2;
        return 1;
    }
    return freeForm(line, out[0]) ? 1 : 0;
}

std::vector<Found> readLine(QStringView line)
{
    std::array<Found, kMostFound> found;
    const int n = readLine(line, found);
    return std::vector<Found>(found.begin(), found.begin() + n);
}

std::optional<Amount> readNumber(QStringView text)
{
    const QStringView t = text.trimmed();
    Number n;
    if (!number(t, 0, n) || n.end != t.size())
        return std::nullopt;
    return n.value;
}

bool tooLargeNumber(QStringView text)
{
    const QStringView t = text.trimmed();
    qsizetype i = 0;
    while (isDigit(t, i))
        ++i;
    if (i <= kMostDigits)
        return false;
    // With a whole part the reader takes, the rest reads as a number: only the size is wrong.
    return readNumber(QString(u'1').append(t.sliced(i))).has_value();
}

} // namespace kitchen
