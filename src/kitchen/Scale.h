#pragma once
// Scaling a recipe's ingredients: each line's quantity multiplied exactly and written as the
// recipe wrote it, optionally converted between metric and US measures. Lines without a
// quantity come back exactly as they were; nothing here touches a file.

#include "kitchen/Amount.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace kitchen {

struct ScaleOptions
{
    Amount factor{1, 1};
    // Metric amounts become US measures and US measures metric ones.
    bool convert = false;
};

QString scaleLine(QStringView line, const ScaleOptions& options);
// The whole Ingredients text, its CR LF line breaks kept.
QString scaleIngredients(QStringView text, const ScaleOptions& options);

// The servings a recipe states ("Serves 4", "Yield: 6 servings", "Für 4 Personen"), from the
// first line that states them.
std::optional<int> servingsIn(QStringView text);

} // namespace kitchen
