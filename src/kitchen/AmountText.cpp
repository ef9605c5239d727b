#include "kitchen/AmountText.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace kitchen {

namespace {

// The glyph of a measurable part of one ("½"), or none.
char16_t vulgarGlyph(Amount part)
{
    struct Glyph
    {
        Amount value;
        char16_t glyph;
    };
    static constexpr Glyph kGlyphs[] = {
        {{1, 2}, u'½'}, {{1, 3}, u'⅓'}, {{2, 3}, u'⅔'}, {{1, 4}, u'¼'}, {{3, 4}, u'¾'},
        {{1, 5}, u'⅕'}, {{2, 5}, u'⅖'}, {{3, 5}, u'⅗'}, {{4, 5}, u'⅘'}, {{1, 6}, u'⅙'},
        {{5, 6}, u'⅚'}, {{1, 8}, u'⅛'}, {{3, 8}, u'⅜'}, {{5, 8}, u'⅝'}, {{7, 8}, u'⅞'},
    };
    for (const Glyph& g : kGlyphs)
        if (g.value == part)
            return g.glyph;
    return 0;
}

// The digits of a whole number, as QString::number writes them, appended.
void appendNumber(TextOut& out, std::int64_t n)
{
    char16_t digits[24];
    int at = 24;
    const bool negative = n < 0;
    // In unsigned arithmetic, so that the least number too has its digits.
    std::uint64_t v = negative ? 0 - std::uint64_t(n) : std::uint64_t(n);
    do {
        digits[--at] = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (negative)
        digits[--at] = u'-';
    out.append(QStringView(digits + at, 24 - at));
}

} // namespace

bool measurable(Amount a)
{
    // Halves, thirds, quarters, fifths, sixths and eighths are what measuring cups and spoons
    // hold; anything finer is rounded to eighths.
    return a.den == 1 || a.den == 2 || a.den == 3 || a.den == 4 || a.den == 5 || a.den == 6 ||
           a.den == 8;
}

namespace {

void appendFraction(TextOut& out, Amount a, Notation notation)
{
    if (!measurable(a)) {
        const Amount r = roundTo(a, 8);
        a = r.num == 0 ? Amount{1, 8} : r;
    }
    const std::int64_t whole = a.num / a.den;
    const Amount part{a.num % a.den, a.den};
    const bool wholeWritten = whole != 0 || part.num == 0;
    if (wholeWritten)
        appendNumber(out, whole);
    if (part.num == 0)
        return;
    if (notation == Notation::Ascii) {
        if (wholeWritten)
            out.append(u' ');
        appendNumber(out, part.num);
        out.append(u'/');
        appendNumber(out, part.den);
        return;
    }
    if (const char16_t glyph = vulgarGlyph(part))
        out.append(glyph);
}

void appendDecimal(TextOut& out, Amount a, int places, QChar mark)
{
    // A whole number that a double holds exactly is its digits, as the double would write.
    constexpr std::int64_t kExactInDouble = std::int64_t(1) << 53;
    if (a.isWhole() && a.num > -kExactInDouble && a.num < kExactInDouble) {
        appendNumber(out, a.num);
        return;
    }
    QString text = QString::number(a.toDouble(), 'f', places);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    if (text == u"0" || text == u"-0")
        text = QString::number(a.toDouble(), 'g', 2);
    text.replace(u'.', mark);
    out.append(text);
}

bool smallMetric(const Unit* unit)
{
    static const Unit* const kSmall[] = {unitById("g"), unitById("ml"), unitById("mg")};
    return unit && std::find(std::begin(kSmall), std::end(kSmall), unit) != std::end(kSmall);
}

// Unit words that change with the amount: one and many in English and the Romance and Germanic
// languages; in Polish and Russian one, a few (2-4, and any fraction) and many.
struct UnitWords
{
    const char16_t* const* forms;
    int count;
};

// Every form of those words, case folded, with all the forms of its word, by the form's length
// in UTF-16 units: a unit text is held only against the forms as long as it is.
struct UnitWordTable
{
    struct Form
    {
        std::u16string folded;
        UnitWords word;
    };
    std::vector<std::vector<Form>> byLength;
};

const UnitWordTable& unitWords()
{
    static constexpr const char16_t* kTwoForms[][2] = {
        {u"cup", u"cups"},
        {u"teaspoon", u"teaspoons"},
        {u"tablespoon", u"tablespoons"},
        {u"pound", u"pounds"},
        {u"ounce", u"ounces"},
        {u"pint", u"pints"},
        {u"quart", u"quarts"},
        {u"pinch", u"pinches"},
        {u"clove", u"cloves"},
        {u"gram", u"grams"},
        {u"litre", u"litres"},
        {u"liter", u"liters"},
        {u"kilogram", u"kilograms"},
        {u"tasse", u"tasses"},
        {u"pincée", u"pincées"},
        {u"gousse", u"gousses"},
        {u"Zehe", u"Zehen"},
        {u"Prise", u"Prisen"},
        {u"cucharada", u"cucharadas"},
        {u"cucharadita", u"cucharaditas"},
        {u"taza", u"tazas"},
        {u"diente", u"dientes"},
        {u"cucchiaio", u"cucchiai"},
        {u"cucchiaino", u"cucchiaini"},
        {u"tazza", u"tazze"},
        {u"spicchio", u"spicchi"},
    };
    static constexpr const char16_t* kThreeForms[][3] = {
        {u"łyżka", u"łyżki", u"łyżek"},          {u"łyżeczka", u"łyżeczki", u"łyżeczek"},
        {u"szklanka", u"szklanki", u"szklanek"}, {u"ząbek", u"ząbki", u"ząbków"},
        {u"стакан", u"стакана", u"стаканов"},    {u"зубчик", u"зубчика", u"зубчиков"},
    };
    static const UnitWordTable table = [] {
        UnitWordTable t;
        const auto add = [&t](const char16_t* const* words, int count) {
            for (int i = 0; i < count; ++i) {
                std::u16string key = QString::fromUtf16(words[i]).toCaseFolded().toStdU16String();
                if (t.byLength.size() <= key.size())
                    t.byLength.resize(key.size() + 1);
                auto& forms = t.byLength[key.size()];
                // The first word a form belongs to keeps it.
                if (std::none_of(forms.begin(), forms.end(),
                                 [&key](const UnitWordTable::Form& f) { return f.folded == key; }))
                    forms.push_back({std::move(key), UnitWords{words, count}});
            }
        };
        for (const auto& words : kTwoForms)
            add(words, 2);
        for (const auto& words : kThreeForms)
            add(words, 3);
        return t;
    }();
    return table;
}

} // namespace

void appendUnitWord(TextOut& out, QStringView unitText, Amount value)
{
    const UnitWordTable& words = unitWords();
    // Abbreviations ("g", "ml", "EL") are shorter than any such word: no forms of their length.
    const size_t size = size_t(unitText.size());
    if (size >= words.byLength.size() || words.byLength[size].empty()) {
        out.append(unitText);
        return;
    }
    char16_t folded[64];
    for (size_t i = 0; i < size; ++i)
        folded[i] = foldedLetter(unitText[qsizetype(i)]);
    const std::u16string_view key(folded, size);
    const UnitWordTable::Form* found = nullptr;
    for (const UnitWordTable::Form& f : words.byLength[size]) {
        if (f.folded.front() == key.front() && f.folded == key) {
            found = &f;
            break;
        }
    }
    if (!found) {
        out.append(unitText);
        return;
    }
    const UnitWords& word = found->word;
    int which = 1;
    if (word.count == 2) {
        which = less(Amount{1, 1}, value) ? 1 : 0;
    } else if (value.isWhole()) {
        const std::int64_t n = value.num % 100;
        if (n % 10 == 1 && n != 11)
            which = 0;
        else if (n % 10 < 2 || n % 10 > 4 || (n >= 12 && n <= 14))
            which = 2;
    }
    const QStringView form(word.forms[which]);
    if (unitText.front().isUpper()) {
        out.append(form.front().toUpper().unicode());
        out.append(form.sliced(1));
    } else {
        out.append(form);
    }
}

QString unitWordFor(const QString& unitText, Amount value)
{
    TextOut word(unitText.size() + 2);
    appendUnitWord(word, unitText, value);
    return std::move(word).text();
}

void appendAmountText(TextOut& out, Amount value, Style style, const Unit* unit)
{
    if (value.num < 0)
        value.num = -value.num;
    const bool metric = unit && unit->decimals;
    const bool decimals =
        style.notation == Notation::Decimal || (style.notation == Notation::Whole && metric);
    if (!decimals) {
        appendFraction(out, value,
                       style.notation == Notation::Ascii ? Notation::Ascii : Notation::Vulgar);
        return;
    }
    // Grams and millilitres are whole numbers in a kitchen: 67 g, not 66.67 g.
    if (smallMetric(unit) && !less(value, Amount{10, 1}))
        appendDecimal(out, roundTo(value, 1), 0, style.decimalMark);
    else
        appendDecimal(out, value, 2, style.decimalMark);
}

QString amountText(Amount value, Style style, const Unit* unit)
{
    TextOut text;
    appendAmountText(text, value, style, unit);
    return std::move(text).text();
}

} // namespace kitchen
