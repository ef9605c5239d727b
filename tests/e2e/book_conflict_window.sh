#!/usr/bin/env bash
# A recipe open in the real program while the book changes its file: Resolve Conflict keeping
# the copy leaves the window on the file, showing the version kept; Ctrl+Z in the book shows the
# file's own version again; Move to Trash and Ctrl+Z leave the window editing its file, so that
# Ctrl+S writes there without asking for a name. The fields are read through the accessibility
# tree (atspi_fields.py), as a screen reader reads them.
#   book_conflict_window.sh STAGE_DIR [openbox]   (run inside dbus-run-session; with "openbox",
#   under that window manager)
set -euo pipefail
here=$(dirname "$0")
source "$here/x_session.sh"

start_accessibility_bus
start_display
[[ "${2:-}" == openbox ]] && start_window_manager

water='\0\0Chai\0\0\0\0Boil the water\0\0\0\0'
milk='\0\0Chai\0\0\0\0Boil the milk\0\0\0\0'
copy="$work/chai.sync-conflict-20261225-101500-ABCDEF2.txt"
printf "$water" >"$work/chai.txt"
printf "$milk" >"$copy"
# The desktop's trash, in a home of the test's own.
export HOME="$work.home"
mkdir -p "$HOME/.local/share"

start_program "$1" "$work/chai.txt"
title='Marjolet  Ver 0.9b'
main=$(wait_window '^Marjolet  Ver 0\.9b$')
refocus "$main"

fields=("$here/atspi_fields.py")
# Waits until the window's showing fields read exactly as expected.
expect_text() {
    local got=
    for _ in $(seq 100); do
        got=$("${fields[@]}" text "$title" 2>"$work.walk" || true)
        [[ "$got" == "$1" ]] && return 0
        sleep 0.1
    done
    fail "the fields read:
$got
expected:
$1
$(cat "$work.walk")"
}
shows() {
    printf 'Date:=%s\nRecipe Name:=Chai\nIngredients:=\nDirections:=%s\nRecipe From:=' "$1" "$2"
}
expect_text "$(shows '' 'Boil the water')"

xdotool key ctrl+b
book=$(wait_window '^Recipe Book$')
sleep 1
refocus "$book"
# Down into the list, its context menu, Up to its last command that may be chosen: Resolve
# Conflict...; from Cancel back to the copy's "Keep This One".
xdotool key Down Menu
settle
xdotool key Up Return
wait_focused '^Resolve Conflict$' >/dev/null
xdotool key shift+Tab space
wait_gone '^Resolve Conflict$'
expect_bytes "$work/chai.txt" "$milk"
expect_text "$(shows '' 'Boil the milk')"

refocus "$book"
xdotool key ctrl+z
expect_bytes "$work/chai.txt" "$water"
expect_text "$(shows '' 'Boil the water')"

# To the trash and back: the window edits its file again.
refocus "$book"
xdotool key Delete
wait_file_gone() {
    for _ in $(seq 100); do
        [[ ! -e "$1" ]] && return 0
        sleep 0.1
    done
    fail "$1 is still there"
}
wait_file_gone "$work/chai.txt"
xdotool key ctrl+z
wait_file "$work/chai.txt"
refocus "$main"
xdotool type --delay 20 '2026'
expect_text "$(shows 2026 'Boil the water')"
xdotool key ctrl+s
expect_bytes "$work/chai.txt" '2026\0\0Chai\0\0\0\0Boil the water\0\0\0\0'
settle
xdotool search --onlyvisible --name '^Save File As' >/dev/null 2>&1 &&
    fail "Save asked for a name"

exit_from_menu
echo "PASS: a window open on a recipe stays on its file through Resolve Conflict, the trash and Undo"
