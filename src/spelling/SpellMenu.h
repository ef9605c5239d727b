#pragma once
// The spelling items of a field's context menu, put above the field's own items: for an unknown
// word its suggestions (or "No Suggestions"), "Add to Dictionary" and "Ignore"; for any place,
// the "Language" submenu, whose first item lets the language follow the recipe's text.

#include <QString>
#include <functional>

class QMenu;

namespace spelling {

class Speller;

struct MenuChoices
{
    QString unknownWord; // the unknown word at the place of the menu; empty when none
    QString language;    // the language in use
    bool automatic = true;
    QString guessed; // the language the recipe's text is in, as far as it can be told
    std::function<void(const QString&)> replaceWith;
    // An empty language: follow the recipe's text.
    std::function<void(const QString&)> chooseLanguage;
    // The word could not be added to the personal dictionary: the box's text.
    std::function<void(const QString&)> showError;
};

// The most suggestions the menu offers.
inline constexpr int kMostSuggestions = 8;

void addSpellingItems(QMenu& menu, Speller& speller, const MenuChoices& choices);

} // namespace spelling
