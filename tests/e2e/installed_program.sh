#!/usr/bin/env bash
# The program as a user meets it once installed: installed into a temporary prefix (DESTDIR),
# the prefix read-only to the user who runs it (uid 65534 when the tests run as root), a fresh
# HOME. --version and --help need no display; the first start makes the user's folder with
# mjl.ini; a recipe named on the command line opens bound to its file; nothing is written in the
# prefix or anywhere in HOME but the user's folder.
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
mkdir -p "$home" "$recipes"
printf '\0\0Tea\0\0Water\r\nMint\0\0Boil\0\0\0\0' >"$recipes/tea.txt"

# The user who runs the program may not write in the prefix.
if (($(id -u) == 0)); then
    chown -R 65534:65534 "$home" "$recipes"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
else
    chmod -R a-w "$root"
    as_user=()
fi
# A user's plain environment; the sanitizer build's settings pass through.
user_env=(env -i PATH=/usr/bin:/bin HOME="$home" LC_ALL=C.UTF-8)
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
"${as_user[@]}" "${user_env[@]}" "$program" --bogus 2>"$work.err" || status=$?
((status == 2)) || fail "an unknown option ended with status $status"

start_display
(cd "$recipes" && exec "${as_user[@]}" "${user_env[@]}" DISPLAY="$DISPLAY" "$program" tea.txt) \
    >"$work.log" 2>&1 &
app_pid=$!
main=$(wait_window '^Marjolet  Ver 0\.9b$')
refocus "$main"
userdir="$home/.local/share/marjolet"
wait_file "$userdir/mjl.ini"
[[ "$(cat "$userdir/mjl.ini")" == "111" ]] || fail "mjl.ini does not hold 111"

# The recipe from the command line is the active window, bound to its file: an edit saved with
# Ctrl+S lands there.
xdotool key ctrl+f
wait_window '^Find in Recipe$' >/dev/null
settle
xdotool type --delay 20 'MINT'
xdotool key Return
settle
refocus "$main"
xdotool type --delay 20 'Sage'
xdotool key ctrl+s
settle
expect_bytes "$recipes/tea.txt" '\0\0Tea\0\0Water\r\nSage\0\0Boil\0\0\0\0'

exit_from_menu

[[ "$(snapshot)" == "$before" ]] || fail "the program wrote in its installed prefix:
$(diff <(echo "$before") <(snapshot))"
[[ "$(ls /usr/local/share/applications 2>/dev/null || true)" == "$entries_before" ]] ||
    fail "the program wrote a desktop entry of its own beside the installed one"
outside=$(cd "$home" && find . -type f ! -path './.local/share/marjolet/*' ! -path './.cache/*')
[[ -z "$outside" ]] || fail "the program wrote in HOME outside its folder: $outside"
echo "PASS: installed, run by a user who cannot write the prefix: own folder, command line, nothing written elsewhere"
