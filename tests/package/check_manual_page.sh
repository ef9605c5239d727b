#!/usr/bin/env bash
# The manual page formats without a warning from groff or man, its FILES section names every
# file the program keeps in its program directory, and its OPTIONS section every option the
# program's own --help lists.
#   check_manual_page.sh PAGE PROGRAM
set -euo pipefail
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$1" 2>&1 >/dev/null)
[[ -z "$warnings" ]] || { echo "$warnings"; exit 1; }
files=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$1" 2>/dev/null | sed "s/.\x08//g" |
    sed -n '/^FILES/,/^[A-Z]/p')
for name in mjl.ini printstyle.ini mail.ini mailserver.ini mjl.hlp; do
    grep -qw -- "$name" <<<"$files" || { echo "FILES does not name $name:"; echo "$files"; exit 1; }
done
options=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$1" 2>/dev/null | sed "s/.\x08//g" |
    sed -n '/^OPTIONS/,/^[A-Z]/p')
for option in $("$2" --help | grep -oE '^ +(-[a-z], )?--?[a-z]*' | grep -oE -- '--?[a-z]*'); do
    grep -qE -- "(^|[ ,])$option( |,|$)" <<<"$options" ||
        { echo "OPTIONS does not name $option:"; echo "$options"; exit 1; }
done
echo "the manual page formats cleanly and names the program's files and options"
