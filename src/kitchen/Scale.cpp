/*
 * Rewrites ingredient lines with their quantities multiplied by a factor, and finds the number of
 * servings a text states. scaleLine and scaleIngredients both go through appendScaledLine, which
 * has readLine locate the quantities, multiplies each as a fraction and copies the text around
 * them. When converting, targetFor picks the new unit and inUnit works out the rounded amount in
 * it. If an amount cannot be worked out, the whole line comes out as it went in. servingsIn stands
 * apart and uses none of this.
 */
#include "kitchen/Scale.h"

#include "kitchen/AmountText.h"
#include "kitchen/IngredientLine.h"
#include "kitchen/Lines.h"
#include "kitchen/Units.h"

#include <QRegularExpression>
#include <array>
#include <cstring>

namespace kitchen {

namespace {

// What a converted amount is written in. A roundTo of 8 allows eighths of the unit, 2 halves, 100
// hundredths, and 1 whole units only.
struct Target
{
    const Unit* unit;
    const char16_t* text;           // the unit as written after converting
    const char16_t* mealMasterCode; // its two columns in a MealMaster line
    std::int64_t roundTo;           // the amount's finest step: 1/roundTo of the unit
};

// The unit a converted amount is written in, chosen by its size in millilitres or grams.
Target targetFor(const Unit* from, Amount base)
{
    const auto below = [&](std::int64_t num, std::int64_t den) {
        return less(base, Amount{num, den});
    };
    // The limits are strict, so an amount exactly at one takes the larger unit: 1000 g is already
    // written in kg, 999 g still in g.
    if (from->system != System::US) {
        if (from->measure == Measure::Volume) {
            const Unit* tbsp = unitById("tbsp");
            if (less(base, tbsp->base))
                return {unitById("tsp"), u"tsp", u"t ", 8};
            // Four tablespoons make a quarter cup, which the cup's steps of an eighth can express.
            if (less(base, *multiply(tbsp->base, Amount{4, 1})))
                return {tbsp, u"tbsp", u"T ", 2};
            return {unitById("cup"), u"cup", u"c ", 8};
        }
        if (less(base, unitById("lb")->base))
            return {unitById("oz"), u"oz", u"oz", 2};
        return {unitById("lb"), u"lb", u"lb", 4};
    }
    if (from->measure == Measure::Volume)
        return below(1000, 1) ? Target{unitById("ml"), u"ml", u"ml", 1}
                              : Target{unitById("l"), u"l", u"l ", 100};
    return below(1000, 1) ? Target{unitById("g"), u"g", u"g ", 1}
                          : Target{unitById("kg"), u"kg", u"kg", 100};
}

// Goes through millilitres or grams: times the old unit's base, then divided by the new one's.
// Either step can fail, and the empty result then makes appendScaledLine give up on the line.
std::optional<Amount> inUnit(Amount value, const Unit* from, const Target& to)
{
    const auto base = multiply(value, from->base);
    if (!base)
        return std::nullopt;
    const auto v = divide(*base, to.unit->base);
    if (!v)
        return std::nullopt;
    // Millilitres and grams of 100 and more are measured to 5.
    if (to.roundTo == 1 && !less(*v, Amount{100, 1}))
        return *multiply(roundTo(*divide(*v, Amount{5, 1}), 1), Amount{5, 1});
    return roundTo(*v, to.roundTo);
}

} // namespace

namespace {

// The line scaled, appended to `out`: the text between its quantities as it stands, each
// quantity's amount and unit written anew. A line that cannot be scaled is appended unchanged.
// `found` is room for the line reader, kept from line to line.
void appendScaledLine(TextOut& out, QStringView line, const ScaleOptions& options,
                      std::array<Found, kMostFound>& found)
{
    const int count = readLine(line, found);
    if (count == 0)
        return out.append(line);
    const qsizetype start = out.size();
    // Undoes whatever this line has already put into `out`, so a failure at the second quantity
    // leaves no half-scaled line behind. Lines written before it stay.
    const auto asItStands = [&] {
        out.truncate(start);
        out.append(line);
    };
    // The quantities must come from left to right without overlapping, because each piece copied
    // runs from here to the next amount's start.
    qsizetype from = 0; // what of the line is written already
    for (int n = 0; n < count; ++n) {
        const Found& f = found[size_t(n)];
        auto low = multiply(f.quantity.low, options.factor);
        std::optional<Amount> high;
        if (f.quantity.high) {
            high = multiply(*f.quantity.high, options.factor);
            if (!high)
                return asItStands();
        }
        if (!low)
            return asItStands();
        Style style{f.notation, f.decimalMark};
        // A MealMaster file is plain ASCII: its fractions are written 1/2.
        if (f.columns && style.notation != Notation::Decimal)
            style.notation = Notation::Ascii;
        const Unit* unit = f.unit;
        QStringView unitText =
            f.unitStart >= 0 ? line.sliced(f.unitStart, f.unitEnd - f.unitStart) : QStringView();
        // Counts and pieces have no counterpart in the other system, so they are scaled but keep
        // their wording.
        const bool convertible = options.convert && unit && unit->measure != Measure::Piece;
        if (convertible) {
            // The low end chooses the unit for both ends of a range, since the unit is written
            // once: 900 to 1200 g stays in grams although 1200 g alone would become kg.
            const Target to = targetFor(unit, *multiply(*low, unit->base));
            low = inUnit(*low, unit, to);
            if (high)
                high = inUnit(*high, unit, to);
            if (!low || (f.quantity.high && !high))
                return asItStands();
            const bool toMetric = to.unit->system == System::Metric;
            // Only an amount that was written as a decimal has a mark of its own to keep; one
            // written as a fraction gets a point when it turns metric.
            style = Style{toMetric ? Notation::Decimal : Notation::Vulgar,
                          f.notation == Notation::Decimal ? f.decimalMark : QChar(u'.')};
            if (f.columns)
                style.notation = toMetric ? Notation::Decimal : Notation::Ascii;
            unit = to.unit;
            unitText = QStringView(f.columns ? to.mealMasterCode : to.text);
        }
        out.append(line.sliced(from, f.amountStart - from));
        const qsizetype amountFrom = out.size();
        appendAmountText(out, *low, style, unit);
        if (high) {
            out.append(f.rangeSeparator);
            appendAmountText(out, *high, style, unit);
        }
        // A MealMaster amount fills its seven columns, on the right.
        if (f.columns && out.size() - amountFrom < 7)
            out.insert(amountFrom, 7 - (out.size() - amountFrom), u' ');
        from = f.amountEnd;
        if (f.unitStart >= 0) {
            out.append(line.sliced(from, f.unitStart - from));
            // A column code is copied as it is, to keep its two characters; a unit in free text
            // goes through appendUnitWord with the amount it follows, the high end for a range.
            if (f.columns || unitText.isEmpty())
                out.append(unitText);
            else
                appendUnitWord(out, unitText, high ? *high : *low);
            from = f.unitEnd;
        }
    }
    out.append(line.sliced(from));
}

} // namespace

QString scaleLine(QStringView line, const ScaleOptions& options)
{
    TextOut out(line.size() + 8);
    std::array<Found, kMostFound> found;
    appendScaledLine(out, line, options, found);
    return std::move(out).text();
}

QString scaleIngredients(QStringView text, const ScaleOptions& options)
{
    TextOut out(text.size() + text.size() / 8);
    std::array<Found, kMostFound> found;
    forEachLine(text, [&](QStringView line, bool last) {
        appendScaledLine(out, line, options, found);
        // Each line but the last gets its break back, so a text with n breaks leaves with n, and
        // one that ended in CR LF still does.
        if (!last) {
            out.append(u'\r');
            out.append(u'\n');
        }
    });
    return std::move(out).text();
}

std::optional<int> servingsIn(QStringView text)
{
    // Built once and kept for later calls. The three forms are a word before the number, a
    // preposition with a number and a word for people, and a number before the word. The Unicode
    // option is needed for \b to see a word boundary beside letters such as those of "на".
    static const QRegularExpression kStated[] = {
        QRegularExpression(
            QStringLiteral(R"(\b(?:serves|servings|yield|yields|makes|portions?|portionen|)"
                           R"(porciones|porzioni|porcje|raciones)\s*:?\s*(\d{1,4})\b)"),
            QRegularExpression::CaseInsensitiveOption |
                QRegularExpression::UseUnicodePropertiesOption),
        QRegularExpression(
            QStringLiteral(R"(\b(?:pour|für|fur|para|per|na|на)\s+(\d{1,4})\s+)"
                           R"((?:personnes|personen|personas|persone|osób|osoby|персон))"),
            QRegularExpression::CaseInsensitiveOption |
                QRegularExpression::UseUnicodePropertiesOption),
        QRegularExpression(QStringLiteral(R"(\b(\d{1,4})\s+(?:servings|portions|personnes|)"
                                          R"(personen|portionen|porciones|porzioni|porcji|)"
                                          R"(порции|порций)\b)"),
                           QRegularExpression::CaseInsensitiveOption |
                               QRegularExpression::UseUnicodePropertiesOption),
    };
    std::optional<std::pair<qsizetype, int>> first;
    for (const QRegularExpression& re : kStated) {
        const QRegularExpressionMatch m = re.match(text.toString());
        if (!m.hasMatch())
            continue;
        const int n = m.captured(1).toInt();
        // The match that starts earliest in the text wins, whichever form found it; on a tie the
        // earlier form stays. In "Yield: 6 servings" the first form matches at 0 and the third at
        // 7, both giving 6. A stated 0 is passed over.
        if (n > 0 && (!first || m.capturedStart() < first->first))
            first = std::pair{m.capturedStart(), n};
    }
    if (!first)
        return std::nullopt;
    return first->second;
}

} // namespace kitchen
