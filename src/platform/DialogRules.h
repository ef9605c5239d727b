#pragma once
// The conventions of the program's dialogs, kept in one place: each dialog names the ones it
// follows when it is made, and an event filter of the dialog's own keeps them.

#include <QFlags>

class QDialog;

namespace platform {

enum class DialogRule {
    // Centred on its screen at every showing (a window system's restore does not count).
    CentredOnScreen = 0x1,
    // Escape does not close the dialog; its close box and its own buttons still do.
    EscapeStaysOpen = 0x2,
    // No button is the default one, so Enter presses none.
    NoDefaultButton = 0x4,
};
Q_DECLARE_FLAGS(DialogRules, DialogRule)
Q_DECLARE_OPERATORS_FOR_FLAGS(DialogRules)

// Call once the dialog's buttons exist.
void applyDialogRules(QDialog& dialog, DialogRules rules);

} // namespace platform
