#!/usr/bin/env bash
# A misspelled word typed into a new recipe's ingredients gets the red wave on the screen (the
# machine's American English dictionary, hunspell-en-us), and a screen reader reading the fields
# through AT-SPI finds that word and the misspelled name, and only them, marked
# "invalid:spelling"; a right click on it and the first
# suggestion, chosen with the keys, put the right word in its place; Save writes the corrected
# recipe byte for byte, and the wave is gone. A second argument "openbox" runs it under that
# window manager.
set -euo pipefail
here=$(dirname "$0")
source "$here/x_session.sh"
[[ -f /usr/share/hunspell/en_US.aff ]] || fail "no en_US dictionary in /usr/share/hunspell"

start_accessibility_bus
start_display
[[ "${2:-}" == openbox ]] && start_window_manager
start_program "$1"
title='Marjolet  Ver 0.9b'
main=$(wait_window '^Marjolet  Ver 0\.9b$')
refocus "$main"

# Waits until a screen reader reads the fields' text and its marks exactly so.
expect_marks() {
    local got=
    for _ in $(seq 100); do
        got=$(/usr/bin/python3 "$here/atspi_fields.py" marks "$title" 2>"$work.walk" || true)
        [[ "$got" == "$1" ]] && return 0
        sleep 0.1
    done
    fail "a screen reader read:
$got
expected:
$1
$(cat "$work.walk")"
}

xdotool key ctrl+n
settle
xdotool key Tab
xdotool type --delay 20 'Spicce'
xdotool key Tab
xdotool type --delay 20 'Ground '
settle
xwd -root -silent >"$work.before.xwd"
xdotool type --delay 20 'cinamon'
settle
wave=""
for _ in $(seq 1 50); do
    xwd -root -silent >"$work.after.xwd"
    wave=$(/usr/bin/python3 "$here/red_wave.py" "$work.before.xwd" "$work.after.xwd" || true)
    [[ -n "$wave" ]] && break
    sleep 0.1
done
[[ -n "$wave" ]] || fail "no red wave came under the misspelled word"
expect_marks $'Date:=\nRecipe Name:=[Spicce|invalid:spelling]\nIngredients:=Ground [cinamon|invalid:spelling]\nDirections:=\nRecipe From:='
read -r x y <<<"$wave"
# Just above the wave: on the word.
xdotool mousemove "$x" $((y - 5))
xdotool click 3
settle
xdotool key Down Return
settle
expect_marks $'Date:=\nRecipe Name:=[Spicce|invalid:spelling]\nIngredients:=Ground cinnamon\nDirections:=\nRecipe From:='

xdotool key ctrl+s
wait_focused '^Save File As\.\.\.$' >/dev/null
settle
xdotool key ctrl+a
xdotool type --delay 20 "$work/spice"
xdotool key Return
wait_file "$work/spice.txt"
settle
refocus "$main"
expect_bytes "$work/spice.txt" '\0\0Spicce\0\0Ground cinnamon\0\0\0\0\0\0'
xwd -root -silent >"$work.saved.xwd"
if /usr/bin/python3 "$here/red_wave.py" "$work.before.xwd" "$work.saved.xwd" >/dev/null; then
    fail "the red wave is still on the screen after the correction"
fi

exit_from_menu
echo "PASS: the misspelled word was underlined, corrected from its context menu and saved"
