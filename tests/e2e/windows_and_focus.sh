#!/usr/bin/env bash
# The recipe windows and the dialogs as a person meets them in a real X session, under openbox
# (second argument "openbox") or with no window manager at all: once a dialog or box closes, the
# main window has the keyboard focus again without anyone handing it back, so the next Ctrl+N,
# Ctrl+O or Ctrl+S works at once and typing goes on in the field it was in; a recipe window
# maximises with a double click on its title and restores from its system menu, and after
# Window > Minimize All a double click on its title brings it back. The recipe book opens below
# the menu bar and toolbar and, closed, hands the focus back too.
set -euo pipefail
here=$(dirname "$0")
source "$here/x_session.sh"

# Waits until the window's title is exactly the given text.
wait_title() {
    for _ in $(seq 1 100); do
        [[ "$(xdotool getwindowname "$1" 2>/dev/null)" == "$2" ]] && return 0
        sleep 0.1
    done
    fail "the main window's title is '$(xdotool getwindowname "$1")', not '$2'"
}

# Waits until a menu of the program pops up, and prints its left and top edges.
popup_place() {
    local id
    for _ in $(seq 1 50); do
        for id in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
            [[ "$id" == "$main" ]] && continue
            xwininfo -id "$id" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 } END { print x, y }'
            return 0
        done
        sleep 0.1
    done
    fail "no menu popped up"
}

double_click() {
    xdotool mousemove "$1" "$2"
    settle
    xdotool click --repeat 2 --delay 120 1
    settle
}

start_display
[[ "${2:-}" == openbox ]] && start_window_manager
start_program "$1"
main=$(wait_focused '^Marjolet  Ver 0\.9b$')
title='Marjolet  Ver 0.9b'

# Each dialog, once closed, leaves the keyboard focus with the main window.
xdotool key ctrl+o
wait_focused '^Open File$' >/dev/null
xdotool key Escape
wait_focused '^Marjolet  Ver 0\.9b$' >/dev/null
xdotool key ctrl+n
settle
xdotool type --delay 20 '2024'
xdotool key Tab
xdotool type --delay 20 'Soup'
xdotool key ctrl+s
wait_focused '^Save File As\.\.\.$' >/dev/null
xdotool key Escape
wait_focused '^Marjolet  Ver 0\.9b$' >/dev/null
xdotool key ctrl+f
wait_focused '^Find in Recipe$' >/dev/null
xdotool type --delay 20 'zzz'
xdotool key Return
wait_focused '^Information$' >/dev/null
xdotool key Return
wait_focused '^Marjolet  Ver 0\.9b$' >/dev/null
xdotool key ctrl+s
wait_focused '^Save File As\.\.\.$' >/dev/null
xdotool key Return
wait_focused '^Marjolet  Ver 0\.9b$' >/dev/null
expect_bytes "$work/Soup.txt" '2024\0\0Soup\0\0\0\0\0\0\0\0'
# The recipe name still has the focus: what is typed goes on there, and Ctrl+S saves it.
xdotool type --delay 20 'x'
xdotool key ctrl+s
expect_bytes "$work/Soup.txt" '2024\0\0Soupx\0\0\0\0\0\0\0\0'

# Where things are: the File menu pops up right below the menu bar, at its first item; the
# toolbar (30 pixels) is below the menu bar, and the work area with the recipe window below that.
xdotool key alt+f
read -r menu_x menu_y < <(popup_place)
xdotool key Escape
wait_focused '^Marjolet  Ver 0\.9b$' >/dev/null
area_x=$((menu_x - 6))
area_y=$((menu_y + 30))
read -r main_y main_height < <(xwininfo -id "$main" | awk '/Absolute upper-left Y/ { y = $4 } /Height/ { h = $2 } END { print y, h }')
area_bottom=$((main_y + main_height - 19)) # above the status bar

# A double click on the title maximises: the window's caption joins the main window's title.
double_click $((area_x + 150)) $((area_y + 13))
wait_title "$main" "$title - [Soupx]"
# Maximised, its system menu sits at the menu bar's left: Restore.
xdotool mousemove $((area_x + 8)) $((menu_y - 9)) click 1
popup_place >/dev/null
xdotool key r
wait_title "$main" "$title"

# Window > Minimize All, then a double click on the minimised title at the work area's bottom
# brings it back to its place, where a double click on its title maximises it again.
xdotool key alt+w
settle
xdotool key m
settle
double_click $((area_x + 60)) $((area_bottom - 12))
double_click $((area_x + 150)) $((area_y + 13))
wait_title "$main" "$title - [Soupx]"
xdotool mousemove $((area_x + 8)) $((menu_y - 9)) click 1
popup_place >/dev/null
xdotool key r
wait_title "$main" "$title"

# The recipe book opens below the menu bar and the toolbar, its frame's top included, and once
# closed leaves the focus with the main window.
xdotool key ctrl+b
book=$(wait_focused '^Recipe Book$')
settle
book_top=$(frame_top "$book")
((book_top >= area_y)) || fail "the book's frame begins at $book_top, above the work area at $area_y"
xdotool key Escape
wait_focused '^Marjolet  Ver 0\.9b$' >/dev/null

exit_from_menu
echo "PASS: the focus comes back after every dialog${2:+ under $2}; maximise, restore and un-minimise by the title; the book opens below the toolbar"
