/*
 * Turns the names in the options dialog's lists into colours and title styles and back, and tidies
 * the system's font families into list entries. Names match exactly: an unknown name gives
 * nullopt, an unknown value an empty string. The functions share only constant tables, so they can
 * be called in any order.
 */
#include "options/PrintChoices.h"

#include <QRegularExpression>
#include <algorithm>

namespace options {

const QList<NamedColour>& colourNames()
{
    static const QList<NamedColour> names = {
        {QStringLiteral("Aqua"), QColor(0, 255, 255)},
        {QStringLiteral("Black"), QColor(0, 0, 0)},
        {QStringLiteral("Blue"), QColor(0, 0, 255)},
        {QStringLiteral("Fuchsia"), QColor(255, 0, 255)},
        {QStringLiteral("Gray"), QColor(128, 128, 128)},
        {QStringLiteral("Green"), QColor(0, 128, 0)},
        {QStringLiteral("Lime"), QColor(0, 255, 0)},
        {QStringLiteral("Maroon"), QColor(128, 0, 0)},
        {QStringLiteral("Navy"), QColor(0, 0, 128)},
        {QStringLiteral("Olive"), QColor(128, 128, 0)},
        {QStringLiteral("Purple"), QColor(128, 0, 128)},
        {QStringLiteral("Red"), QColor(255, 0, 0)},
        {QStringLiteral("Silver"), QColor(192, 192, 192)},
        {QStringLiteral("Teal"), QColor(0, 128, 128)},
    };
    return names;
}

std::optional<QColor> colourOfName(const QString& name)
{
    for (const NamedColour& c : colourNames()) {
        // The comparison heeds case: "Red" gives (255, 0, 0), while "red" matches nothing and ends
        // in nullopt.
        if (c.name == name)
            return c.colour;
    }
    return std::nullopt;
}

QString nameOfColour(const QColor& colour)
{
    for (const NamedColour& c : colourNames()) {
        // QColor's equality also covers the alpha and the colour model, so a half-transparent red
        // has no name here.
        if (c.colour == colour)
            return c.name;
    }
    return {};
}

QStringList titleStyleNames()
{
    return {QStringLiteral("Bold"), QStringLiteral("Italic"), QStringLiteral("Normal"),
            QStringLiteral("Underline")};
}

std::optional<print::TitleStyle> titleStyleOfName(const QString& name)
{
    using print::TitleStyle;
    if (name == QLatin1String("Normal"))
        return TitleStyle::Normal;
    if (name == QLatin1String("Bold"))
        return TitleStyle::Bold;
    if (name == QLatin1String("Italic"))
        return TitleStyle::Italic;
    if (name == QLatin1String("Underline"))
        return TitleStyle::Underline;
    return std::nullopt;
}

QString nameOfTitleStyle(print::TitleStyle style)
{
    // There is no default case, so a compiler can warn when a style is added without a name.
    switch (style) {
    case print::TitleStyle::Normal:
        return QStringLiteral("Normal");
    case print::TitleStyle::Bold:
        return QStringLiteral("Bold");
    case print::TitleStyle::Italic:
        return QStringLiteral("Italic");
    case print::TitleStyle::Underline:
        return QStringLiteral("Underline");
    }
    return {};
}

QStringList fontListEntries(const QStringList& families)
{
    // Matches one bracketed part at the very end, with the space before it: "C059 [urw]" becomes
    // "C059", while brackets in mid-name stay.
    static const QRegularExpression foundry(QStringLiteral(" \\[[^\\[\\]]*\\]$"));
    QStringList entries;
    for (QString family : families)
        entries << family.remove(foundry);
    // Names that differ only in case tie at first, and the plain comparison settles them: "Arial"
    // comes before "arial", and both stay in the list.
    std::sort(entries.begin(), entries.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    entries.removeDuplicates();
    return entries;
}

} // namespace options
