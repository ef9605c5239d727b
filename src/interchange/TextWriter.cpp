/*
 * Turns one recipe into labelled UTF-8 text and supplies the rule that a caller puts between
 * recipes; neither function keeps any state.
 */
#include "interchange/TextWriter.h"

namespace interchange {

QByteArray plainTextRecipe(const ExportRecipe& recipe)
{
    const recipe::RecipeFields& f = recipe.fields;
    // A name broken over several lines is joined with spaces, so the first line of output is the
    // whole name.
    QString out = linesOf(f.name).join(QLatin1Char(' ')) + QLatin1Char('\n');
    if (!f.date.isEmpty())
        out += QStringLiteral("Date: ") + f.date + QLatin1Char('\n');
    if (!f.from.isEmpty())
        out += QStringLiteral("From: ") + f.from + QLatin1Char('\n');
    out += QStringLiteral("\nIngredients:\n");
    for (const QString& line : linesOf(f.ingredients))
        out += line + QLatin1Char('\n');
    out += QStringLiteral("\nDirections:\n");
    for (const QString& line : linesOf(f.directions))
        out += line + QLatin1Char('\n');
    return out.toUtf8();
}

QByteArray plainTextSeparator()
{
    return QByteArray("\n") + QByteArray(72, '=') + "\n\n";
}

} // namespace interchange
