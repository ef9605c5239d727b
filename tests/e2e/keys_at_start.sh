#!/usr/bin/env bash
# The keyboard works from the first moment: the main window takes the focus when it shows, so a
# shortcut typed at once reaches it, even with no window manager to give it the focus (the other
# scripts hand it the focus themselves; this one must not).
set -euo pipefail
here=$(dirname "$0")
source "$here/x_session.sh"

start_display
start_program "$1"
main=$(wait_window '^Marjolet  Ver 0\.9b$')
settle

xdotool key ctrl+o
wait_focused '^Open File$' >/dev/null
settle
xdotool key Escape
settle
refocus "$main"
exit_from_menu
