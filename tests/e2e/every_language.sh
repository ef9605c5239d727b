#!/usr/bin/env bash
# A recipe in Russian and Polish typed into a new window, saved through the real dialog: the file
# is UTF-8 behind the byte-order mark. Closed, opened again through the real dialog, Ctrl+F finds
# a Polish word through the real input box, typing replaces it, Ctrl+S saves it back.
set -euo pipefail
here=$(dirname "$0")
source "$here/x_session.sh"

start_display
# The characters typed below are on the keyboard (in the layouts of their languages), so that
# xdotool need not rebind a spare key for each, which the program may read after the rebinding
# has been undone.
setxkbmap -layout us,pl,ru
start_program "$1"
main=$(wait_window '^Marjolet  Ver 0\.9b$')
refocus "$main"

xdotool key ctrl+n
settle
xdotool type --delay 40 '12 Jan'
xdotool key Tab
xdotool type --delay 40 'Пельмени'
xdotool key Tab
xdotool type --delay 40 'mąka, łódź'
xdotool key Tab
xdotool type --delay 40 'Boil.'
settle

xdotool key ctrl+s
wait_focused '^Save File As\.\.\.$' >/dev/null
settle
xdotool key ctrl+a
xdotool type --delay 20 "$work/pelmeni"
xdotool key Return
wait_gone '^Save File As\.\.\.$'
expect_bytes "$work/pelmeni.txt" '\xef\xbb\xbf12 Jan\0\0Пельмени\0\0mąka, łódź\0\0Boil.\0\0\0\0'
refocus "$main"

# Close it and open it again from the file.
xdotool key alt+f
settle
xdotool key c
settle
open_with_dialog "$work/pelmeni.txt"
settle
refocus "$main"

xdotool key ctrl+f
wait_focused '^Find in Recipe$' >/dev/null
settle
xdotool type --delay 40 'łódź'
xdotool key Return
wait_gone '^Find in Recipe$'
refocus "$main"
# The match is selected in the ingredients: typing replaces it.
xdotool type --delay 40 'woda'
xdotool key ctrl+s
expect_bytes "$work/pelmeni.txt" '\xef\xbb\xbf12 Jan\0\0Пельмени\0\0mąka, woda\0\0Boil.\0\0\0\0'

exit_from_menu
echo "PASS: typed in Russian and Polish, saved in UTF-8, opened, found and saved back"
