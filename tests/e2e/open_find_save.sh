#!/usr/bin/env bash
# A recipe file made by hand, opened through the real open dialog; Ctrl+F finds a word through
# the real input box, typing replaces the selection, Ctrl+S saves to the same file, and closing
# asks nothing. The file on disk holds exactly the edited recipe.
set -euo pipefail
here=$(dirname "$0")
source "$here/x_session.sh"

start_display
start_program "$1"
main=$(wait_window '^Marjolet  Ver 0\.9b$')
refocus "$main"

printf '\0\0Tea\0\0Water\r\nMint\0\0Boil\0\0\0\0' >"$work/tea.txt"

open_with_dialog "$work/tea.txt"
settle
refocus "$main"

xdotool key ctrl+f
wait_focused '^Find in Recipe$' >/dev/null
settle
xdotool type --delay 20 'MINT'
xdotool key Return
wait_gone '^Find in Recipe$'
refocus "$main"
# The match is selected in the ingredients: typing replaces it.
xdotool type --delay 20 'Sage'
xdotool key ctrl+s
settle

exit_from_menu

expect_bytes "$work/tea.txt" '\0\0Tea\0\0Water\r\nSage\0\0Boil\0\0\0\0'
echo "PASS: opened, found, edited and saved through the real dialogs, byte for byte"
