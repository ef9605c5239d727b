#!/usr/bin/env bash
# The recipe book on a generated book of 2,000 recipes: Ctrl+B, a word that only one recipe
# holds, Enter: that recipe opens in a recipe window (typing there and Ctrl+S writes its own
# file). A recipe saved meanwhile into a category shows in the open book and opens from it too.
set -euo pipefail
here=$(dirname "$0")
source "$here/x_session.sh"

start_display

# 20 categories of 100 recipes; only "Spice cake" holds the word "zanzibarine".
for c in $(seq -w 1 20); do
    mkdir "$work/Category $c"
    for r in $(seq 1 100); do
        printf '\0\0Dish %s-%s\0\0flour\r\nwater\0\0Mix and bake.\0\0Grandmother\0\0' "$c" "$r" \
            >"$work/Category $c/dish $r.txt"
    done
done
printf '\0\0Spice cake\0\0flour\r\nsugar\0\0Dust with zanzibarine pepper.\0\0\0\0' \
    >"$work/Category 07/dish 42.txt"

start_program "$1"
main=$(wait_window '^Marjolet  Ver 0\.9b$')
refocus "$main"

xdotool key ctrl+b
book=$(wait_window '^Recipe Book$')
# Room for the loading on a busy machine (it takes a fraction of that on an idle one).
sleep 2
refocus "$book"
xdotool type --delay 20 'ZANZIBARINE'
settle
xdotool key Return
settle
refocus "$main"
# The recipe window has the focus in its date: what is typed there is saved to its file.
xdotool type --delay 20 '1999'
xdotool key ctrl+s
settle
expect_bytes "$work/Category 07/dish 42.txt" \
    '1999\0\0Spice cake\0\0flour\r\nsugar\0\0Dust with zanzibarine pepper.\0\0\0\0'

# Saved into a category while the book is open, as a save does: written beside, then renamed.
printf '\0\0Quokka stew\0\0carrots\0\0Simmer.\0\0\0\0' >"$work/Category 03/.new"
mv "$work/Category 03/.new" "$work/Category 03/quokka.txt"
sleep 2
refocus "$book"
xdotool key ctrl+a
xdotool type --delay 20 'quokka'
settle
xdotool key Return
settle
refocus "$main"
xdotool type --delay 20 '2024'
xdotool key ctrl+s
settle
expect_bytes "$work/Category 03/quokka.txt" '2024\0\0Quokka stew\0\0carrots\0\0Simmer.\0\0\0\0'

# Escape closes the book.
refocus "$book"
xdotool key Escape
settle
if xdotool search --onlyvisible --name '^Recipe Book$' >/dev/null 2>&1; then
    fail "the book is still open after Escape"
fi
refocus "$main"
exit_from_menu
echo "PASS: found among 2,000 recipes and opened; a recipe saved meanwhile found and opened"
