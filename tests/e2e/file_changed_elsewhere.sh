#!/usr/bin/env bash
# A recipe open in the real program while a shell changes its file. Rewritten by `printf >`, the
# window shows the new recipe; renamed by `mv`, the window follows it, and Ctrl+S writes there
# and nowhere else; rewritten while the window holds typing, the window keeps it, offers Reload
# and Keep mine, and Ctrl+S asks before it writes over the shell's recipe: Escape leaves the
# question up, N keeps the shell's bytes, Y writes the window's. The fields are read through the
# accessibility tree (atspi_fields.py), as a screen reader reads them.
#   file_changed_elsewhere.sh STAGE_DIR [openbox]   (run inside dbus-run-session; with
#   "openbox", under that window manager)
set -euo pipefail
here=$(dirname "$0")
source "$here/x_session.sh"

start_accessibility_bus
start_display
[[ "${2:-}" == openbox ]] && start_window_manager
start_program "$1"
title='Marjolet  Ver 0.9b'
main=$(wait_window '^Marjolet  Ver 0\.9b$')
refocus "$main"

fields=("$here/atspi_fields.py")
# Waits until the accessibility tree reads exactly as expected: `expect_read text` the showing
# fields, `expect_read bar` the bar over the recipe, `expect_read status` the status bar.
expect_read() {
    local got=
    for _ in $(seq 100); do
        got=$("${fields[@]}" "$1" "$title" 2>"$work.walk" || true)
        [[ "$got" == "$2" ]] && return 0
        sleep 0.1
    done
    fail "the $1 read:
$got
expected:
$2
the fields read:
$("${fields[@]}" text "$title" 2>&1)
$(cat "$work.walk")"
}

printf '2001\0\0Tea\0\0Water\0\0Boil\0\0\0\0' >"$work/tea.txt"
open_with_dialog "$work/tea.txt"
settle
refocus "$main"
expect_read text $'Date:=2001\nRecipe Name:=Tea\nIngredients:=Water\nDirections:=Boil\nRecipe From:='

# Rewritten in place while the window holds nothing unsaved: it shows the new recipe.
printf '2002\0\0Green tea\0\0Water\r\nLeaves\0\0Steep\0\0May\0\0' >"$work/tea.txt"
expect_read text $'Date:=2002\nRecipe Name:=Green tea\nIngredients:=Water\\nLeaves\nDirections:=Steep\nRecipe From:=May'
expect_read bar ''
# What the status bar says of it is read too.
expect_read status 'The file of "Green tea" was changed by another program; its window shows it as it is now.'

# Renamed: typing and Ctrl+S write the file under its new name, and nowhere else.
mv "$work/tea.txt" "$work/green.txt"
settle
xdotool key End
xdotool type --delay 20 ' Sunday'
settle
xdotool key ctrl+s
expect_bytes "$work/green.txt" '2002 Sunday\0\0Green tea\0\0Water\r\nLeaves\0\0Steep\0\0May\0\0'
[[ ! -e "$work/tea.txt" ]] || fail "a file was written under the old name"

# Rewritten while the window holds typing: the typing stays, and the window offers both ways.
xdotool type --delay 20 ' noon'
settle
printf '2003\0\0Green tea\0\0Water\0\0Simmer\0\0May\0\0' >"$work/green.txt"
expect_read bar $'The file was changed by another program. Your changes are kept here.\nReload\nKeep mine'
expect_read text $'Date:=2002 Sunday noon\nRecipe Name:=Green tea\nIngredients:=Water\\nLeaves\nDirections:=Steep\nRecipe From:=May'

# Ctrl+S asks; Escape does not answer; N leaves the shell's recipe in the file.
xdotool key ctrl+s
wait_focused '^Confirm$' >/dev/null
settle
xdotool key Escape
settle
wait_window '^Confirm$' >/dev/null
xdotool key n
wait_gone '^Confirm$'
refocus "$main"
expect_bytes "$work/green.txt" '2003\0\0Green tea\0\0Water\0\0Simmer\0\0May\0\0'

# Asked again, Y writes the window's recipe over it.
xdotool key ctrl+s
wait_focused '^Confirm$' >/dev/null
settle
xdotool key y
wait_gone '^Confirm$'
refocus "$main"
expect_bytes "$work/green.txt" '2002 Sunday noon\0\0Green tea\0\0Water\r\nLeaves\0\0Steep\0\0May\0\0'

# Typing, a rewrite, and the bar's Reload reached with Tab from the last field: the window
# shows the shell's recipe.
xdotool type --delay 20 ' late'
settle
printf '2004\0\0Green tea\0\0Water\0\0Cool\0\0May\0\0' >"$work/green.txt"
expect_read bar $'The file was changed by another program. Your changes are kept here.\nReload\nKeep mine'
xdotool key Tab Tab Tab Tab Tab space
expect_read text $'Date:=2004\nRecipe Name:=Green tea\nIngredients:=Water\nDirections:=Cool\nRecipe From:=May'
expect_read bar ''

exit_from_menu
echo "PASS: the window followed its file's rewrites and rename, and asked before writing over one"
