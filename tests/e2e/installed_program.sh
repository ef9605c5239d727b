#!/usr/bin/env bash
# The program as a user meets it once installed: installed into a temporary prefix (DESTDIR),
# the prefix read-only to the user who runs it (uid 65534 when the tests run as root), a fresh
# HOME. --version and --help need no display; the first start makes the user's folder with
# mjl.ini; a recipe named on the command line opens bound to its file; a second start hands its
# file to the running program and ends with status 0, leaving one main window with both recipes
# open; nothing is written in the prefix or anywhere in HOME but the user's folder.
#   installed_program.sh BUILD_DIR
set -euo pipefail
here=$(dirname "$0")
source "$here/x_session.sh"
build=$1

chmod 755 "$work"
root="$work/root"
DESTDIR="$root" cmake --install "$build" --prefix /usr/local >/dev/null
program="$root/usr/local/bin/marjolet"
home="$work/home"
recipes="$work/recipes"
runtime="$work/run"
mkdir -p "$home" "$recipes"
mkdir -m 700 "$runtime"
printf '\0\0Tea\0\0Water\r\nMint\0\0Boil\0\0\0\0' >"$recipes/tea.txt"
printf '\0\0Soup\0\0Leek\r\nSalt\0\0Stir\0\0\0\0' >"$recipes/soup.txt"

# The user who runs the program may not write in the prefix.
if (($(id -u) == 0)); then
    chown -R 65534:65534 "$home" "$recipes" "$runtime"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
else
    chmod -R a-w "$root"
    as_user=()
fi
# A user's plain environment; the sanitizer build's settings pass through.
user_env=(env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$runtime" LC_ALL=C.UTF-8)
for name in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
    [[ -n "${!name:-}" ]] && user_env+=("$name=${!name}")
done
snapshot() {
    (cd "$root" && find . -printf '%p %m %s %T@\n' | sort)
}
before=$(snapshot)
entries_before=$(ls /usr/local/share/applications 2>/dev/null || true)

# No display needed for these, nor made.
version=$("${as_user[@]}" "${user_env[@]}" "$program" --version)
[[ "$version" == "Marjolet 0.9b" ]] || fail "--version printed '$version'"
"${as_user[@]}" "${user_env[@]}" "$program" --help | grep -q '^Usage: marjolet \[FILE\.\.\.\]$' ||
    fail "--help printed no usage"
status=0
"${as_user[@]}" "${user_env[@]}" "$program" --bogus 2>"$work/err.log" || status=$?
((status == 2)) || fail "an unknown option ended with status $status"
grep -qx "marjolet: unknown option '--bogus'" "$work/err.log" || fail "no refusal of --bogus: $(cat "$work/err.log")"

start_display
(cd "$recipes" && exec "${as_user[@]}" "${user_env[@]}" DISPLAY="$DISPLAY" "$program" tea.txt) \
    >"$work.log" 2>&1 &
app_pid=$!
main=$(wait_window '^Marjolet  Ver 0\.9b$')
refocus "$main"
userdir="$home/.local/share/marjolet"
wait_file "$userdir/mjl.ini"
[[ "$(cat "$userdir/mjl.ini")" == "111" ]] || fail "mjl.ini does not hold 111"

# Finds WORD in the active recipe, types REPLACEMENT over it and saves with Ctrl+S.
edit_active() {
    xdotool key ctrl+f
    wait_focused '^Find in Recipe$' >/dev/null
    settle
    xdotool type --delay 20 "$1"
    xdotool key Return
    wait_gone '^Find in Recipe$'
    refocus "$main"
    xdotool type --delay 20 "$2"
    xdotool key ctrl+s
    settle
}

# The recipe from the command line is the active window, bound to its file.
edit_active 'MINT' 'Sage'
expect_bytes "$recipes/tea.txt" '\0\0Tea\0\0Water\r\nSage\0\0Boil\0\0\0\0'

# A second start from another folder hands its file over and ends at once with status 0.
status=0
(cd "$home" && timeout 20 "${as_user[@]}" "${user_env[@]}" DISPLAY="$DISPLAY" "$program" \
    "$recipes/soup.txt") >"$work/second.log" 2>&1 || status=$?
((status == 0)) || fail "the second start ended with status $status: $(cat "$work/second.log")"
kill -0 "$app_pid" 2>/dev/null || fail "the running program ended"
windows=$(xdotool search --onlyvisible --name '^Marjolet  Ver 0\.9b$' | wc -l)
((windows == 1)) || fail "$windows main windows after the second start"
settle
refocus "$main"
edit_active 'LEEK' 'Kale'
expect_bytes "$recipes/soup.txt" '\0\0Soup\0\0Kale\r\nSalt\0\0Stir\0\0\0\0'

# The first recipe is still open behind it: close the soup, and the tea is the active one.
xdotool key alt+f
settle
xdotool key c
settle
refocus "$main"
edit_active 'BOIL' 'Steep'
expect_bytes "$recipes/tea.txt" '\0\0Tea\0\0Water\r\nSage\0\0Steep\0\0\0\0'

exit_from_menu

[[ "$(snapshot)" == "$before" ]] || fail "the program wrote in its installed prefix:
$(diff <(echo "$before") <(snapshot))"
[[ "$(ls /usr/local/share/applications 2>/dev/null || true)" == "$entries_before" ]] ||
    fail "the program wrote a desktop entry of its own beside the installed one"
outside=$(cd "$home" && find . -type f ! -path './.local/share/marjolet/*' ! -path './.cache/*')
[[ -z "$outside" ]] || fail "the program wrote in HOME outside its folder: $outside"
echo "PASS: installed, run by a user who cannot write the prefix: own folder, command line, second start handed over, nothing written elsewhere"
