#include "kitchen/Scale.h"

#include "kitchen/AmountText.h"
#include "kitchen/IngredientLine.h"
#include "kitchen/Units.h"

#include <QRegularExpression>
#include <cstring>

namespace kitchen {

namespace {

struct Target
{
    const Unit* unit;
    const char* text;           // the unit as written after converting
    const char* mealMasterCode; // its two columns in a MealMaster line
    std::int64_t roundTo;       // the amount's finest step: 1/roundTo of the unit
};

// The unit a converted amount is written in, chosen by its size in millilitres or grams.
Target targetFor(const Unit* from, Amount base)
{
    const auto below = [&](std::int64_t num, std::int64_t den) {
        return less(base, Amount{num, den});
    };
    if (from->system != System::US) {
        if (from->measure == Measure::Volume) {
            const Unit* tbsp = unitById("tbsp");
            if (less(base, tbsp->base))
                return {unitById("tsp"), "tsp", "t ", 8};
            if (less(base, *multiply(tbsp->base, Amount{4, 1})))
                return {tbsp, "tbsp", "T ", 2};
            return {unitById("cup"), "cup", "c ", 8};
        }
        if (less(base, unitById("lb")->base))
            return {unitById("oz"), "oz", "oz", 2};
        return {unitById("lb"), "lb", "lb", 4};
    }
    if (from->measure == Measure::Volume)
        return below(1000, 1) ? Target{unitById("ml"), "ml", "ml", 1}
                              : Target{unitById("l"), "l", "l ", 100};
    return below(1000, 1) ? Target{unitById("g"), "g", "g ", 1}
                          : Target{unitById("kg"), "kg", "kg", 100};
}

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

QString scaleLine(QStringView line, const ScaleOptions& options)
{
    const std::vector<Found> found = readLine(line);
    if (found.empty())
        return line.toString();
    QString out = line.toString();
    // From the right, so the earlier positions stay true.
    for (auto f = found.rbegin(); f != found.rend(); ++f) {
        auto low = multiply(f->quantity.low, options.factor);
        std::optional<Amount> high;
        if (f->quantity.high) {
            high = multiply(*f->quantity.high, options.factor);
            if (!high)
                return line.toString();
        }
        if (!low)
            return line.toString();
        Style style{f->notation, f->decimalMark};
        // A MealMaster file is plain ASCII: its fractions are written 1/2.
        if (f->columns && style.notation != Notation::Decimal)
            style.notation = Notation::Ascii;
        const Unit* unit = f->unit;
        QString unitText = f->unitStart >= 0
                               ? line.sliced(f->unitStart, f->unitEnd - f->unitStart).toString()
                               : QString();
        const bool convertible = options.convert && unit && unit->measure != Measure::Piece;
        if (convertible) {
            const Target to = targetFor(unit, *multiply(*low, unit->base));
            low = inUnit(*low, unit, to);
            if (high)
                high = inUnit(*high, unit, to);
            if (!low || (f->quantity.high && !high))
                return line.toString();
            const bool toMetric = to.unit->system == System::Metric;
            style = Style{toMetric ? Notation::Decimal : Notation::Vulgar,
                          f->notation == Notation::Decimal ? f->decimalMark : QChar(u'.')};
            if (f->columns)
                style.notation = toMetric ? Notation::Decimal : Notation::Ascii;
            unit = to.unit;
            unitText =
                f->columns ? QString::fromLatin1(to.mealMasterCode) : QString::fromLatin1(to.text);
        }
        QString amount = amountText(*low, style, unit);
        if (high)
            amount += f->rangeSeparator + amountText(*high, style, unit);
        if (!f->columns && !unitText.isEmpty())
            unitText = unitWordFor(unitText, high ? *high : *low);
        if (f->columns)
            amount = amount.rightJustified(7);
        if (f->unitStart >= 0)
            out.replace(f->unitStart, f->unitEnd - f->unitStart, unitText);
        out.replace(f->amountStart, f->amountEnd - f->amountStart, amount);
    }
    return out;
}

QString scaleIngredients(QStringView text, const ScaleOptions& options)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    qsizetype from = 0;
    while (from <= text.size()) {
        qsizetype to = text.indexOf(u"\r\n", from);
        const bool last = to < 0;
        if (last)
            to = text.size();
        out += scaleLine(text.sliced(from, to - from), options);
        if (last)
            break;
        out += u"\r\n";
        from = to + 2;
    }
    return out;
}

std::optional<int> servingsIn(QStringView text)
{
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
        if (n > 0 && (!first || m.capturedStart() < first->first))
            first = std::pair{m.capturedStart(), n};
    }
    if (!first)
        return std::nullopt;
    return first->second;
}

} // namespace kitchen
