#pragma once
// Find, Search Again and Replace on the two memos of the active recipe window: the main
// window's handlers call these with its search state, the window's ingredients (Memo1) and
// directions (Memo2), and its dialogs. With no recipe window the handlers call nothing.

#include "search/SearchState.h"

namespace platform {
class Dialogs;
class Memo;
} // namespace platform

namespace search {

// Asks for a word or phrase and selects its first occurrence, ingredients first.
void find(SearchState& state, platform::Memo& ingredients, platform::Memo& directions,
          platform::Dialogs& dialogs);

// Selects the next occurrence of the remembered word, from where the last command stopped.
void searchAgain(SearchState& state, platform::Memo& ingredients, platform::Memo& directions,
                 platform::Dialogs& dialogs);

// Asks for a word and its replacement, then replaces occurrence after occurrence, asking after
// each whether to go on.
void replace(SearchState& state, platform::Memo& ingredients, platform::Memo& directions,
             platform::Dialogs& dialogs);

} // namespace search
