#pragma once
// The three view toggles of the main window: whether its toolbar panel is shown, whether
// tooltips pop up, and whether its status bar is shown. The main window applies them, the view
// settings file keeps them between runs, and the options dialog sets them.

namespace platform {

struct ViewToggles
{
    bool toolbar = true;
    bool hints = true;
    bool statusBar = true;
    bool operator==(const ViewToggles&) const = default;
};

} // namespace platform
