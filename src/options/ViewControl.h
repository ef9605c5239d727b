#pragma once
// What the options dialog needs of the main window: the state of the three view toggles, a way
// to put each into effect, and the main window's writers of the view settings file and of the
// print style file. The tooltip
// switch itself is platform::hints::enabled().

#include "platform/ViewToggles.h"
#include "print/PrintStyle.h"

namespace options {

class ViewControl
{
public:
    virtual ~ViewControl() = default;

    // Whether the toolbar panel and the status bar are shown.
    virtual bool toolbarShown() const = 0;
    virtual bool statusBarShown() const = 0;

    // Each shows or hides its part of the main window (the hints switch: platform::hints) and
    // sets or clears the check mark of the pop-up item "Toolbar", "Hints" or "Status Bar".
    virtual void applyToolbar(bool shown) = 0;
    virtual void applyHints(bool on) = 0;
    virtual void applyStatusBar(bool shown) = 0;

    // Writes mjl.ini from the three states: the same writer as the pop-up toggles', with its
    // Abort/Retry box when the file cannot be created (it returns normally after Abort). A
    // failure while writing raises platform::IoError. Its boxes go through the same
    // platform::Dialogs as the dialog's own.
    virtual void writeViewSettingsFile(const platform::ViewToggles& toggles) = 0;

    // Writes the print style file from the print style in effect, with the same Abort/Retry box
    // when the file cannot be created, and platform::IoError when writing fails.
    virtual void writePrintStyleFile(const print::PrintStyle& style) = 0;
};

} // namespace options
