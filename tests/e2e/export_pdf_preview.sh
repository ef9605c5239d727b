#!/usr/bin/env bash
# Print Preview opened on a recipe and closed again; then two recipe files exported to one PDF
# through the real export dialog, its open dialog (both files chosen at once) and the save
# dialog. The PDF, read back with pdftotext, holds the contents and both recipes.
set -euo pipefail
here=$(dirname "$0")
source "$here/x_session.sh"

start_display
start_program "$1"
main=$(wait_window '^Marjolet  Ver 0\.9b$')
refocus "$main"

mkdir "$work/Breakfast"
printf '1 May 2001\0\0Pancakes\0\0002 eggs\r\nflour\0\0Whisk.\0\0old cookbook\0\0' \
    >"$work/Breakfast/pancakes.txt"
printf '\0\0Tea\0\0Water\r\nMint\0\0Boil\0\0\0\0' >"$work/Breakfast/tea.txt"

open_with_dialog "$work/Breakfast/tea.txt"
refocus "$main"

# File > Print Preview..., and closed with Escape.
xdotool key alt+f
settle
xdotool key v
wait_focused '^Print Preview$' >/dev/null
settle
xdotool key Escape
wait_gone '^Print Preview$'
refocus "$main"

# File > Export Recipes...: both files at once, PDF, a file name.
xdotool key alt+f
settle
xdotool key e
dialog=$(wait_focused '^Export Recipes$')
settle
xdotool key alt+a
wait_focused '^Add Recipes$' >/dev/null
settle
xdotool key ctrl+a
xdotool type --delay 20 "$work/Breakfast"
xdotool key Return
settle
xdotool key ctrl+a
xdotool type --delay 20 '"pancakes.txt" "tea.txt"'
xdotool key Return
wait_gone '^Add Recipes$'
refocus "$dialog"
xdotool key alt+f
settle
xdotool key End
settle
xdotool key alt+x
wait_focused '^Export Recipes$' >/dev/null
settle
xdotool key ctrl+a
xdotool type --delay 20 "$work/book.pdf"
xdotool key Return
wait_focused '^Information$' >/dev/null
settle
xdotool key Return
wait_gone '^Export Recipes$'
refocus "$main"
wait_file "$work/book.pdf"

# The contents page, as laid out, names the page of each recipe.
contents=$(pdftotext -layout -f 1 -l 1 "$work/book.pdf" -)
for pattern in '^ *Contents *$' '^ *Pancakes +2 *$' '^ *Tea +3 *$'; do
    grep -qE -- "$pattern" <<<"$contents" || fail "the contents page lacks '$pattern':
$contents"
done
text=$(pdftotext "$work/book.pdf" - | tr -d '\f')
for line in 'Pancakes (1 May 2001) from: old cookbook' \
    'Ingredients: 2 eggs' 'Directions: Whisk.' 'Tea () from:' 'Ingredients: Water' 'Mint'; do
    grep -qxF -- "$line" <<<"$text" || fail "the PDF lacks the line '$line':
$text"
done
[[ $(pdfinfo "$work/book.pdf" | sed -n 's/^Pages: *//p') == 3 ]] || fail "the PDF is not 3 pages"

exit_from_menu
echo "PASS: previewed, and two recipes exported to a PDF through the real dialogs"
