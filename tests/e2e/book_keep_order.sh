#!/usr/bin/env bash
# Keeping the recipes in order from the book, with the mouse and the keyboard: three recipes
# chosen with Shift and dragged onto a category are found there; one sent to the trash with
# Delete is back after Ctrl+Z; a recipe open in a window and moved from the book is saved at its
# new place and nowhere else.
set -euo pipefail
here=$(dirname "$0")
source "$here/x_session.sh"

start_display

mkdir "$work/Desserts" "$work/Soups"
recipe() { printf '\0\0%s\0\0\0\0%s\0\0\0\0' "$1" "$2" >"$3"; }
recipe 'Apple pie' 'Bake.' "$work/apple.txt"
recipe 'Banana bread' 'Bake longer.' "$work/banana.txt"
recipe 'Cherry clafoutis' 'Bake in a dish.' "$work/cherry.txt"
recipe 'Zucchini soup' 'Simmer.' "$work/Soups/zucchini.txt"
# The desktop's trash, in a home of the test's own.
export HOME="$work.home"
mkdir -p "$HOME/.local/share"

# Only the recipe files, relative to the program directory, sorted.
recipes() { (cd "$work" && find . -name '*.txt' | sed 's|^\./||' | sort | tr '\n' ' '); }
expect_recipes() {
    local now
    for _ in $(seq 1 50); do
        now=$(recipes)
        [[ "$now" == "$1" ]] && return 0
        sleep 0.1
    done
    fail "the recipes are: $now
expected: $1"
}

start_program "$1"
main=$(wait_window '^Marjolet  Ver 0\.9b$')
refocus "$main"
xdotool key ctrl+b
book=$(wait_window '^Recipe Book$')
sleep 1
refocus "$book"

# Down into the list (Apple pie), Shift+Down twice: the three recipes of the program directory.
xdotool key Down shift+Down shift+Down
settle
# Dragged from the first of them onto "Desserts", the second row of the category list (rows of
# the lists begin 58 pixels down the window, 14 pixels each; the categories at the left).
xdotool mousemove --window "$book" 300 65
settle
xdotool mousedown 1
for step in "280 66" "240 70" "180 76" "120 79" "100 79"; do
    # shellcheck disable=SC2086
    xdotool mousemove --window "$book" $step
    sleep 0.15
done
xdotool mouseup 1
expect_recipes "Desserts/apple.txt Desserts/banana.txt Desserts/cherry.txt Soups/zucchini.txt "

# Delete sends the chosen recipe to the trash; Ctrl+Z in the book brings it back.
refocus "$book"
# From the list back up into the search field: Home, then Up from the first row.
xdotool key Home Up ctrl+a
xdotool type --delay 20 'cherry'
sleep 1
xdotool key Down Delete
expect_recipes "Desserts/apple.txt Desserts/banana.txt Soups/zucchini.txt "
[[ -f "$HOME/.local/share/Trash/files/cherry.txt" ]] || fail "cherry.txt is not in the trash"
[[ -f "$HOME/.local/share/Trash/info/cherry.txt.trashinfo" ]] || fail "no cherry.txt.trashinfo"
xdotool key ctrl+z
expect_recipes "Desserts/apple.txt Desserts/banana.txt Desserts/cherry.txt Soups/zucchini.txt "
[[ ! -e "$HOME/.local/share/Trash/info/cherry.txt.trashinfo" ]] || fail "the trash still lists it"

# Banana bread opened in a window, then moved to Soups from the book's context menu; typed
# into and saved, it is written in Soups and nowhere else.
refocus "$book"
xdotool key Home Up ctrl+a
xdotool type --delay 20 'banana'
sleep 1
xdotool key Return
settle
refocus "$book"
xdotool key Down Menu
settle
# Open, Move to Category...
xdotool key Down Down Return
chooser=$(wait_focused '^Move to Category$')
# All recipes, Desserts, Soups.
xdotool key Down Down Return
wait_gone '^Move to Category$'
expect_recipes "Desserts/apple.txt Desserts/cherry.txt Soups/banana.txt Soups/zucchini.txt "
refocus "$main"
xdotool type --delay 20 '2024'
xdotool key ctrl+s
expect_bytes "$work/Soups/banana.txt" '2024\0\0Banana bread\0\0\0\0Bake longer.\0\0\0\0'
expect_recipes "Desserts/apple.txt Desserts/cherry.txt Soups/banana.txt Soups/zucchini.txt "
: "$chooser"

refocus "$main"
exit_from_menu
echo "PASS: dragged three onto a category, trashed and undone, an open recipe saved where it went"
