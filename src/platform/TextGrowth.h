#pragma once
// Text that grows with the user's font. The forms are laid out by hand, in pixels, for text at
// 96 dots per inch. Where the screen's logical dots per inch are higher (QT_FONT_DPI, the
// desktop's font setting) with the interface not scaled, every text is larger by as much, and so
// must be the controls that show it, their places and the forms that hold them; at 96 or below
// nothing changes, so the default look stays exactly as laid out. (Scaled by QT_SCALE_FACTOR,
// the logical dots per inch stay at 96: Qt scales everything evenly itself.)

class QWidget;

namespace platform {

// How much larger than laid out the text of `widget`'s screen is: never below 1.
double textGrowth(const QWidget& widget);

// `pixels` grown by `growth`.
int grown(int pixels, double growth);

// Grows the controls of `form` that its form file placed by hand (those with a name of their
// own), their places and the form's own size, fixed or not, by textGrowth; at 1 it does nothing.
// Call it once, after the form is made and before anything is placed by what its text measures.
void growWithText(QWidget& form);

} // namespace platform
