#!/usr/bin/env bash
# New, type a recipe, Ctrl+S, type a file name into the real save dialog, Enter, Exit; the file
# on disk holds exactly the recipe's bytes.
set -euo pipefail
here=$(dirname "$0")
source "$here/x_session.sh"

start_display
start_program "$1"
main=$(wait_window '^Marjolet  Ver 0\.9b$')
refocus "$main"
[[ "$(cat "$work/mjl.ini")" == "111" ]] || fail "mjl.ini does not hold 111"

xdotool key ctrl+n
settle
xdotool type --delay 20 '12 Jan 2025'
xdotool key Tab
xdotool type --delay 20 'Lemonade'
xdotool key Tab
xdotool type --delay 20 '3 lemons'
xdotool key Return
xdotool type --delay 20 'sugar'
xdotool key Tab
xdotool type --delay 20 'Squeeze.'
xdotool key Tab
xdotool type --delay 20 'Aunt May'
settle

xdotool key ctrl+s
dialog=$(wait_focused '^Save File As\.\.\.$')
settle
xdotool key ctrl+a
xdotool type --delay 20 "$work/lemonade"
xdotool key Return
wait_file "$work/lemonade.txt"
settle
refocus "$main"

exit_from_menu

expect_bytes "$work/lemonade.txt" '12 Jan 2025\0\0Lemonade\0\0003 lemons\r\nsugar\0\0Squeeze.\0\0Aunt May\0\0'
echo "PASS: the recipe typed through the real dialogs was saved byte for byte"
