#!/usr/bin/env bash
# Under openbox, the recipe book and the help viewer stay above the main window: a click on the
# main window, which the window manager answers by raising it, leaves both in front. The book
# opens below the main window's menu bar and toolbar, its title bar covering neither.
set -euo pipefail
here=$(dirname "$0")
source "$here/x_session.sh"

# The window's place in the window manager's stacking order, bottom first.
stacking_place() {
    local list id i=0
    list=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
    for id in $list; do
        (($1 == id)) && { echo "$i"; return 0; }
        i=$((i + 1))
    done
    fail "window $1 is not in the stacking list"
}

# Clicks the main window's work area at its bottom right, where neither window lies, and waits
# for the main window to have the focus.
click_main() {
    xdotool mousemove 1270 $((1024 - 40)) click 1
    wait_focused '^Marjolet  Ver 0\.9b$' >/dev/null
    settle
}

start_display
start_window_manager
start_program "$1"
main=$(wait_focused '^Marjolet  Ver 0\.9b$')
settle

# The File menu pops up right below the menu bar; the toolbar, 30 pixels, is below that.
xdotool key alt+f
menu_y=
for _ in $(seq 1 50); do
    for id in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
        [[ "$id" == "$main" ]] && continue
        menu_y=$(xwininfo -id "$id" | awk '/Absolute upper-left Y/ { print $4 }')
    done
    [[ -n "$menu_y" ]] && break
    sleep 0.1
done
[[ -n "$menu_y" ]] || fail "the File menu did not pop up"
xdotool key Escape
wait_focused '^Marjolet  Ver 0\.9b$' >/dev/null
area_y=$((menu_y + 30))

xdotool key ctrl+b
book=$(wait_focused '^Recipe Book$')
settle
top=$(frame_top "$book")
((top >= area_y)) || fail "the book's frame begins at $top, above the work area at $area_y"
click_main
(($(stacking_place "$book") > $(stacking_place "$main"))) || fail "the book went behind the main window"

xdotool key F1
viewer=$(wait_window '^Marjolet Help - ')
click_main
(($(stacking_place "$viewer") > $(stacking_place "$main"))) || fail "the help went behind the main window"
(($(stacking_place "$book") > $(stacking_place "$main"))) || fail "the book went behind the main window"

exit_from_menu
echo "PASS: the book and the help stay above the main window; the book opens below its toolbar"
