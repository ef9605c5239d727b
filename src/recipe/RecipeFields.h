#pragma once
// One recipe: the five texts of a recipe window, as the file, the printer and the mail message
// take them. The memo texts break lines with CR LF.
//
// The five are all strings, so a list of them in the wrong order would still compile. A value
// is therefore built by naming its fields, RecipeFields{.date = ..., .name = ...}, or set field
// by field; the first member below makes a list without names fail to compile.

#include <QString>

namespace recipe {

struct RecipeFields
{
    // Refuses to be made from a string or from {}: what a value built by position would begin
    // with. It holds nothing and takes no room.
    struct ByName
    {
        explicit ByName() = default;
        bool operator==(const ByName&) const = default;
    };
    [[no_unique_address]] ByName byName{};

    QString date;
    QString name;
    QString ingredients;
    QString directions;
    QString from;

    bool operator==(const RecipeFields&) const = default;
};

} // namespace recipe
