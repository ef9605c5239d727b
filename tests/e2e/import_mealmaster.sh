#!/usr/bin/env bash
# File > Import Recipes... with the keyboard: a MealMaster file of three recipes chosen in the
# file dialog, put into a new category, the summary box answered; the recipe book then finds
# one of them in that category and opens it, and typing there and Ctrl+S writes that file.
set -euo pipefail
here=$(dirname "$0")
source "$here/x_session.sh"

start_display

mkdir "$work.in"
mm() {
    printf 'MMMMM----- Recipe via Meal-Master (tm) v8.06\r\n      Title: %s\r\n Categories: Winter\r\n   Servings: 2\r\n\r\n      1 c  %s\r\n\r\n  %s\r\nMMMMM\r\n' "$@"
}
{
    mm 'Barley Soup' 'Barley' 'Simmer it.'
    mm 'Oat Scones' 'Oats' 'Bake them.'
    mm 'Quince Tea' 'Quince' 'Steep it.'
} >"$work.in/three.mmf"

start_program "$1"
main=$(wait_window '^Marjolet  Ver 0\.9b$')
refocus "$main"

xdotool key alt+f
settle
xdotool key i
dialog=$(wait_focused '^Import Recipes$')
xdotool key alt+f
chooser=$(wait_focused '^Import Recipes From$')
xdotool type --delay 20 "$work.in/three.mmf"
xdotool key Return
wait_gone '^Import Recipes From$'
refocus "$dialog"
# Room for the reading on a busy machine.
sleep 1
xdotool key alt+p
settle
# The last place but one: "A new category:".
xdotool key End Up
settle
xdotool key Tab
xdotool type --delay 20 'Imported'
xdotool key alt+i
info=$(wait_focused '^Information$')
xdotool key Return
wait_gone '^Import Recipes$'
for f in 'Barley Soup' 'Oat Scones' 'Quince Tea'; do
    wait_file "$work/Imported/$f.txt"
done
expect_bytes "$work/Imported/Oat Scones.txt" '\0\0Oat Scones\0\0001 c Oats\0\0Serves 2\r\nBake them.\0\0\0\0'

refocus "$main"
xdotool key ctrl+b
book=$(wait_window '^Recipe Book$')
sleep 2
refocus "$book"
xdotool type --delay 20 'quince'
settle
xdotool key Return
settle
refocus "$main"
xdotool type --delay 20 '2026'
xdotool key ctrl+s
settle
expect_bytes "$work/Imported/Quince Tea.txt" '2026\0\0Quince Tea\0\0001 c Quince\0\0Serves 2\r\nSteep it.\0\0\0\0'

refocus "$book"
xdotool key Escape
wait_gone '^Recipe Book$'
refocus "$main"
exit_from_menu
echo "PASS: three MealMaster recipes imported into a new category, found in the book and opened"
