#!/usr/bin/env bash
# A misspelled word typed into a new recipe's ingredients gets the red wave on the screen (the
# machine's American English dictionary, hunspell-en-us); a right click on it and the first
# suggestion, chosen with the keys, put the right word in its place; Save writes the corrected
# recipe byte for byte, and the wave is gone. A second argument "openbox" runs it under that
# window manager.
set -euo pipefail
here=$(dirname "$0")
source "$here/x_session.sh"
[[ -f /usr/share/hunspell/en_US.aff ]] || fail "no en_US dictionary in /usr/share/hunspell"

start_display
[[ "${2:-}" == openbox ]] && start_window_manager
start_program "$1"
main=$(wait_window '^Marjolet  Ver 0\.9b$')
refocus "$main"

xdotool key ctrl+n
settle
xdotool key Tab
xdotool type --delay 20 'Spice'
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
read -r x y <<<"$wave"
# Just above the wave: on the word.
xdotool mousemove "$x" $((y - 5))
xdotool click 3
settle
xdotool key Down Return
settle

xdotool key ctrl+s
wait_focused '^Save File As\.\.\.$' >/dev/null
settle
xdotool key ctrl+a
xdotool type --delay 20 "$work/spice"
xdotool key Return
wait_file "$work/spice.txt"
settle
refocus "$main"
expect_bytes "$work/spice.txt" '\0\0Spice\0\0Ground cinnamon\0\0\0\0\0\0'
xwd -root -silent >"$work.saved.xwd"
if /usr/bin/python3 "$here/red_wave.py" "$work.before.xwd" "$work.saved.xwd" >/dev/null; then
    fail "the red wave is still on the screen after the correction"
fi

exit_from_menu
echo "PASS: the misspelled word was underlined, corrected from its context menu and saved"
