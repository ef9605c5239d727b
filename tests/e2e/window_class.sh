#!/usr/bin/env bash
# The desktop links the program's windows to its desktop entry: the class in each top-level
# window's WM_CLASS (the main window, the Recipe Book, the help viewer) is the entry's
# StartupWMClass.
#   window_class.sh STAGE_DIR DESKTOP_ENTRY
set -euo pipefail
here=$(dirname "$0")
source "$here/x_session.sh"

entry_class=$(sed -n 's/^StartupWMClass=//p' "$2")
[[ -n "$entry_class" ]] || fail "$2 has no StartupWMClass"

# The class, the second of WM_CLASS's two strings.
window_class() {
    xprop -id "$1" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\(.*\)"$/\1/p'
}

expect_class() {
    local title=$1 id class
    id=$(wait_window "$title")
    class=$(window_class "$id")
    [[ "$class" == "$entry_class" ]] ||
        fail "the window '$title' has the class '$class', the desktop entry '$entry_class'"
}

start_display
start_program "$1"
main=$(wait_window '^Marjolet  Ver 0\.9b$')
expect_class '^Marjolet  Ver 0\.9b$'

refocus "$main"
xdotool key ctrl+b
expect_class '^Recipe Book$'

refocus "$main"
xdotool key F1
expect_class '^Marjolet Help - '
echo "every window has the class '$entry_class'"
