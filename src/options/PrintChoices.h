#pragma once
// The names that the options dialog offers for the print font, the print colour and the title
// style, and what each stands for.

#include "print/PrintStyle.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

namespace options {

// The font list's entries for the font families the system offers: each family once, by its
// plain name, in alphabetical order whatever the case. Where several foundries make a family of
// one name, the font system lists it once for each, the foundry in brackets ("C059 [urw]");
// the plain name already stands for the family.
QStringList fontListEntries(const QStringList& families);

struct NamedColour
{
    QString name;
    QColor colour;
};

// The fourteen colour names in alphabetical order, each with its fixed colour.
const QList<NamedColour>& colourNames();
// The colour of exactly that name (case-sensitive); none for any other text.
std::optional<QColor> colourOfName(const QString& name);
// The name of that colour; empty when it is none of the fourteen.
QString nameOfColour(const QColor& colour);

// "Bold", "Italic", "Normal", "Underline".
QStringList titleStyleNames();
std::optional<print::TitleStyle> titleStyleOfName(const QString& name);
QString nameOfTitleStyle(print::TitleStyle style);

} // namespace options
