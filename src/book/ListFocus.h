#pragma once
// Which of the book's lists has the keyboard focus: the chosen row of that list shows in the
// selection's colour, the chosen row of a list without the focus in a muted grey with the
// ordinary text colour. The default look draws both alike, so a keyboard user could not tell
// where Up and Down would go.

class QAbstractItemView;

namespace book {

// Follows the focus of `list` for as long as it lives.
void showFocus(QAbstractItemView* list);

} // namespace book
