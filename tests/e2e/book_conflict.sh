#!/usr/bin/env bash
# A conflict copy that a sync service left beside a recipe, resolved from the book with the
# keyboard in a real X session: the context menu's Resolve Conflict... shows both versions, the
# copy kept is the recipe's file afterwards and the file's old version is in the trash; Ctrl+Z
# in the book brings both back. With "openbox" after the program's folder, under that window
# manager; else on a bare display.
set -euo pipefail
here=$(dirname "$0")
source "$here/x_session.sh"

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
trash="$HOME/.local/share/Trash/files"

start_program "$1"
main=$(wait_window '^Marjolet  Ver 0\.9b$')
refocus "$main"
xdotool key ctrl+b
book=$(wait_window '^Recipe Book$')
sleep 1
refocus "$book"

# Down into the list, where the pair is one row, and its context menu: Up from the menu's top
# comes to its last command that may be chosen, Resolve Conflict... (Undo has nothing to undo).
xdotool key Down Menu
settle
xdotool key Up Return
wait_focused '^Resolve Conflict$' >/dev/null
# From Cancel back to the copy's "Keep This One".
xdotool key shift+Tab space
wait_gone '^Resolve Conflict$'
expect_bytes "$work/chai.txt" "$milk"
[[ ! -e "$copy" ]] || fail "the copy is still beside the recipe"
expect_bytes "$trash/chai.txt" "$water"

refocus "$book"
xdotool key ctrl+z
expect_bytes "$work/chai.txt" "$water"
expect_bytes "$copy" "$milk"
[[ ! -e "$trash/chai.txt" ]] || fail "the trash still holds the recipe"

refocus "$main"
exit_from_menu
echo "PASS: a conflict resolved from the book's menu, the copy kept, and undone"
