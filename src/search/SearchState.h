#pragma once
// What Find, Search Again and Replace remember between commands. The main window owns one for
// the whole run and hands it to each command; it belongs to no recipe window.

#include <QString>

namespace search {

struct SearchState
{
    // The word or phrase last entered in Find or in the first box of Replace.
    QString SearchText;
    // How many characters of the ingredients (directions) text the scan has passed, counted in
    // the memo's CR LF text: the next candidate is the character at this 0-based offset. Plain
    // counts: edits and other windows do not move them; only Find and Replace set them to 0.
    qsizetype IngredientsPos = 0;
    qsizetype DirectionsPos = 0;
};

} // namespace search
