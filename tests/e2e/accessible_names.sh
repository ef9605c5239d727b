#!/usr/bin/env bash
# What a screen reader reads: each window of the program, opened with the keyboard, is walked
# through AT-SPI in an accessibility bus of the test's own (run inside dbus-run-session): each
# must say it is a window, and no showing control that takes the focus may be without both an
# accessible name and a label tied to it, or say it is a mere filler (atspi_walk.py).
#   accessible_names.sh STAGE_DIR CONTACT_ADDRESS WEB_PAGE   (the about box's two links)
set -euo pipefail
here=$(dirname "$0")
source "$here/x_session.sh"

start_accessibility_bus
start_display
start_program "$1"
main=$(wait_window '^Marjolet  Ver 0\.9b$')
refocus "$main"

walk=("$here/atspi_walk.py")
faults=0
check() {
    "${walk[@]}" check "$1" || faults=1
}

check 'Marjolet  Ver 0.9b'

# A recipe window: its five fields.
xdotool key ctrl+n
settle
check 'Marjolet  Ver 0.9b'

# Find and Replace ask for their word in a box of their own.
xdotool key ctrl+f
wait_window '^Find in Recipe$' >/dev/null
check 'Find in Recipe'
xdotool key Escape
settle
refocus "$main"
xdotool key ctrl+r
wait_window '^Word to Replace in Recipe$' >/dev/null
check 'Word to Replace in Recipe'
xdotool key Escape
settle
refocus "$main"

# Options, closed with its Cancel button (Escape leaves it open).
xdotool key alt+f
settle
xdotool key t
wait_window '^Options for Marjolet$' >/dev/null
check 'Options for Marjolet'
"${walk[@]}" press 'Options for Marjolet' Cancel
wait_gone '^Options for Marjolet$'
refocus "$main"

# The category manager, and its in-place editor for a new category's name (Insert).
xdotool key alt+f
settle
# "&New" and "&New Category..." share their letter: n goes from the first, chosen as the menu
# opens, on to the second.
xdotool key n
settle
xdotool key Return
categories=$(wait_window '^Create New Category$')
check 'Create New Category'
refocus "$categories"
xdotool key Insert
settle
check 'Create New Category'
xdotool key Escape
settle
xdotool key Escape
wait_gone '^Create New Category$'
refocus "$main"

# The e-mail dialog and its server settings.
xdotool key alt+i
settle
xdotool key e
mail=$(wait_window '^E-mail a Recipe$')
check 'E-mail a Recipe'
xdotool key alt+s
wait_window '^Outgoing Mail Server$' >/dev/null
check 'Outgoing Mail Server'
xdotool key Escape
wait_gone '^Outgoing Mail Server$'
refocus "$mail"
"${walk[@]}" press 'E-mail a Recipe' 'Cancel E-mail'
wait_gone '^E-mail a Recipe$'
refocus "$main"

# The about box.
xdotool key alt+h
settle
xdotool key a
wait_window '^About Marjolet$' >/dev/null
check 'About Marjolet'
# Its two links are links that take the focus, read by their addresses.
links=$("${walk[@]}" names 'About Marjolet' link)
[[ "$links" == "$2"$'\n'"$3" ]] || fail "the about box's links, as a screen reader finds them:
$links"
xdotool key Return
wait_gone '^About Marjolet$'
refocus "$main"

# The Recipe Book and the help viewer.
xdotool key ctrl+b
book=$(wait_window '^Recipe Book$')
check 'Recipe Book'
refocus "$book"
xdotool key Escape
wait_gone '^Recipe Book$'
refocus "$main"
xdotool key F1
wait_window '^Marjolet Help - ' >/dev/null
check "$(xdotool getwindowname "$(wait_window '^Marjolet Help - ')")"
xdotool key Escape
wait_gone '^Marjolet Help - '
refocus "$main"

# Import and Export, from the File menu.
xdotool key alt+f
settle
xdotool key i
wait_window '^Import Recipes$' >/dev/null
check 'Import Recipes'
xdotool key Escape
wait_gone '^Import Recipes$'
refocus "$main"
xdotool key alt+f
settle
xdotool key e
wait_window '^Export Recipes$' >/dev/null
check 'Export Recipes'
xdotool key Escape
wait_gone '^Export Recipes$'
refocus "$main"

# Scale Recipe and the shopping list, for the recipe window's ingredients (Search Again and
# Scale Recipe share the letter S).
xdotool key Tab Tab
xdotool type --delay 20 '2 eggs'
settle
xdotool key alt+e
settle
xdotool key s s Return
wait_window '^Scale Recipe$' >/dev/null
check 'Scale Recipe'
xdotool key Escape
wait_gone '^Scale Recipe$'
refocus "$main"
xdotool key alt+e
settle
xdotool key l
wait_window '^Shopping List$' >/dev/null
check 'Shopping List'
"${walk[@]}" press 'Shopping List' Close
wait_gone '^Shopping List$'
refocus "$main"

# The recipe book's command boxes, for a recipe of a category: Rename (F2) and Move to Category
# (the second item of the list's menu, which the Menu key opens).
mkdir "$work/Soups" "$work/Cakes"
printf '\0\0Leek soup\0\0\0\0\0\0\0\0' >"$work/Soups/Leek soup.txt"
xdotool key ctrl+b
book=$(wait_window '^Recipe Book$')
refocus "$book"
xdotool type --delay 20 'Leek'
settle
# With text to find, and the field's button that clears it.
check 'Recipe Book'
xdotool key Down F2
wait_window '^Rename$' >/dev/null
check 'Rename'
xdotool key Escape
wait_gone '^Rename$'
refocus "$book"
xdotool key Menu
settle
xdotool key Down Down Return
wait_window '^Move to Category$' >/dev/null
check 'Move to Category'
xdotool key Escape
wait_gone '^Move to Category$'
refocus "$book"
xdotool key Escape
wait_gone '^Recipe Book$'
refocus "$main"

# The spelling menu of a recipe window's one-line field and of its memo, brought up at a
# misspelled word with the Menu key and with Shift+F10 (for keyboards without a Menu key): its suggestions, the dictionary's items, the Language submenu
# and the field's own items, each named (the machine's American English dictionary).
[[ -f /usr/share/hunspell/en_US.aff ]] || fail "no en_US dictionary in /usr/share/hunspell"
field_items="-
Add to Dictionary
Ignore
Language
  Automatic (English (United States)) (checked)
  -
  English (United States)
-
Undo
Redo"$'\t'"Ctrl+Shift+Z (dimmed)
-
Cut (dimmed)
Copy (dimmed)
Paste (dimmed)
Delete (dimmed)
-
Select All"
spelling_menu() {
    local where=$1 key=$2 items
    items=$("${walk[@]}" menu "$key") || fail "the spelling menu of the $where: $items"
    # The suggestions come first, the right word first of them; then the rest, as it stands.
    [[ "${items%%$'\n'*}" == cinnamon && "-${items#*$'\n'-}" == "$field_items" ]] ||
        fail "the spelling menu of the $where, as a screen reader finds it:
$items"
    xdotool key Escape
    settle
}
xdotool key ctrl+n
settle
xdotool key Tab
xdotool type --delay 20 'Spiced cinamon'
settle
spelling_menu "recipe's name" Menu
xdotool key Tab
xdotool type --delay 20 'Ground cinamon'
settle
spelling_menu ingredients shift+F10

# "Recover Unsaved Recipes": a recipe typed and never saved, the program ended as a crash ends
# it, and started again.
xdotool key ctrl+n
settle
xdotool type --delay 20 'Unsaved'
for _ in $(seq 100); do
    compgen -G "$work.state/marjolet/recovery/*.recovery" >/dev/null && break
    sleep 0.1
done
compgen -G "$work.state/marjolet/recovery/*.recovery" >/dev/null ||
    fail "no recovery file was written for the unsaved recipe"
kill -KILL "$app_pid"
wait "$app_pid" 2>/dev/null || true
start_program "$1"
wait_window '^Recover Unsaved Recipes$' >/dev/null
check 'Recover Unsaved Recipes'

((faults == 0)) || fail "the windows and controls above are not named or not what they say they are"
echo "every window says it is one, and every control that takes the focus has a name and a role"
