#include "kitchen/AmountText.h"

#include <QHash>

#include <cstring>

namespace kitchen {

namespace {

QString vulgarGlyph(Amount part)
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
            return QString(QChar(g.glyph));
    return {};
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

QString fractionText(Amount a, Notation notation)
{
    if (!measurable(a)) {
        const Amount r = roundTo(a, 8);
        a = r.num == 0 ? Amount{1, 8} : r;
    }
    const std::int64_t whole = a.num / a.den;
    const Amount part{a.num % a.den, a.den};
    QString text;
    if (whole != 0 || part.num == 0)
        text = QString::number(whole);
    if (part.num == 0)
        return text;
    if (notation == Notation::Ascii) {
        if (!text.isEmpty())
            text += u' ';
        return text + QString::number(part.num) + u'/' + QString::number(part.den);
    }
    return text + vulgarGlyph(part);
}

QString decimalText(Amount a, int places, QChar mark)
{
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
    return text;
}

bool smallMetric(const Unit* unit)
{
    return unit && unit->system == System::Metric &&
           (std::strcmp(unit->id, "g") == 0 || std::strcmp(unit->id, "ml") == 0 ||
            std::strcmp(unit->id, "mg") == 0);
}

// Unit words that change with the amount: one and many in English and the Romance and Germanic
// languages; in Polish and Russian one, a few (2-4, and any fraction) and many.
struct UnitWords
{
    const char16_t* const* forms;
    int count;
};

// Every form of those words, case folded, to all the forms of its word; and the shortest form.
struct UnitWordTable
{
    QHash<QString, UnitWords> byForm;
    qsizetype shortest = 0;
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
        const auto add = [&t](const char16_t* const* forms, int count) {
            for (int i = 0; i < count; ++i) {
                const QString key = QString::fromUtf16(forms[i]).toCaseFolded();
                if (!t.byForm.contains(key))
                    t.byForm.insert(key, UnitWords{forms, count});
                if (t.shortest == 0 || key.size() < t.shortest)
                    t.shortest = key.size();
            }
        };
        for (const auto& forms : kTwoForms)
            add(forms, 2);
        for (const auto& forms : kThreeForms)
            add(forms, 3);
        return t;
    }();
    return table;
}

} // namespace

QString unitWordFor(const QString& unitText, Amount value)
{
    if (unitText.isEmpty())
        return unitText;
    // Abbreviations ("g", "ml", "EL") are shorter than any such word: no look-up for them.
    const UnitWordTable& words = unitWords();
    if (unitText.size() < words.shortest)
        return unitText;
    const auto found = words.byForm.constFind(unitText.toCaseFolded());
    if (found == words.byForm.cend())
        return unitText;
    int which = 1;
    if (found->count == 2) {
        which = less(Amount{1, 1}, value) ? 1 : 0;
    } else if (value.isWhole()) {
        const std::int64_t n = value.num % 100;
        if (n % 10 == 1 && n != 11)
            which = 0;
        else if (n % 10 < 2 || n % 10 > 4 || (n >= 12 && n <= 14))
            which = 2;
    }
    QString word = QString::fromUtf16(found->forms[which]);
    if (unitText.front().isUpper())
        word[0] = word[0].toUpper();
    return word;
}

QString amountText(Amount value, Style style, const Unit* unit)
{
    if (value.num < 0)
        value.num = -value.num;
    const bool metric = unit && unit->decimals;
    const bool decimals =
        style.notation == Notation::Decimal || (style.notation == Notation::Whole && metric);
    if (!decimals)
        return fractionText(value,
                            style.notation == Notation::Ascii ? Notation::Ascii : Notation::Vulgar);
    // Grams and millilitres are whole numbers in a kitchen: 67 g, not 66.67 g.
    if (smallMetric(unit) && !less(value, Amount{10, 1}))
        return decimalText(roundTo(value, 1), 0, style.decimalMark);
    return decimalText(value, 2, style.decimalMark);
}

} // namespace kitchen
