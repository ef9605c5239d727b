#pragma once
// Plain text that any editor shows: UTF-8 with LF line breaks, each recipe its name, date and
// where it came from, then its ingredients and its directions behind their labels, recipes
// parted by a line of "=".
//
//   Pancakes
//   Date: 1 May 2001
//   From: old cookbook
//
//   Ingredients:
//   2 eggs
//
//   Directions:
//   Whisk everything.

#include "interchange/ExportRecipe.h"

#include <QByteArray>

namespace interchange {

QByteArray plainTextRecipe(const ExportRecipe& recipe);

// The rule between two recipes, with a blank line on either side.
QByteArray plainTextSeparator();

} // namespace interchange
