#!/usr/bin/env bash
# A book of many recipes in 1,000 categories, open in the real program while a shell changes
# it: a recipe written into one of the categories is counted there and found by a word only it
# holds; a recipe removed leaves the count and the list. What the lists show is read through
# the accessibility tree (atspi_fields.py), as a screen reader reads them. The book has 10
# recipes of about 1 KB in each category (short enough for a machine of two cores);
# MARJOLET_E2E_FOLLOW_RECIPES sets another size (1000000 for the largest book the program is
# made for: about 5 GB of disk while the test runs).
#   book_follow_categories.sh STAGE_DIR   (run inside dbus-run-session)
set -euo pipefail
here=$(dirname "$0")
source "$here/x_session.sh"

count=${MARJOLET_E2E_FOLLOW_RECIPES:-10000}
start_accessibility_bus
start_display
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0

# "dish N.txt" in "Category N mod 1000"; "Wombat pie" in Category 517 is the only recipe that
# holds the word "wombatine".
python3 - "$work" "$count" <<'PY'
import os, random, sys
root, count = sys.argv[1], int(sys.argv[2])
words = ("flour sugar butter onion garlic simmer bake stir gently until golden water salt "
         "pepper leek potato coconut milk lemon thyme oven minutes serve warm cold chicken "
         "beef rice beans tomato").split()
rng = random.Random(30)
for c in range(1000):
    os.mkdir(os.path.join(root, "Category %03d" % c))
for i in range(count):
    ingredients = "\r\n".join(rng.choice(words) for _ in range(30))
    directions = " ".join(rng.choice(words) for _ in range(120))
    fields = ["", "Dish %d %s" % (i, rng.choice(words)), ingredients, directions, "Grandmother"]
    data = b"\0\0".join(f.encode() for f in fields) + b"\0\0"
    with open(os.path.join(root, "Category %03d" % (i % 1000), "dish %d.txt" % i), "wb") as f:
        f.write(data)
with open(os.path.join(root, "Category 517", "wombat.txt"), "wb") as f:
    f.write(b"\0\0Wombat pie\0\0flour\0\0Bake with wombatine.\0\0\0\0")
PY
total=$((count + 1))
in517=$(((count + 1000 - 517 - 1) / 1000 + 1))
in733=$(((count + 1000 - 733 - 1) / 1000))

# The book's index goes to a cache folder of the test's own.
export XDG_CACHE_HOME="$work.cache"
start_program "$1"
main=$(wait_window '^Marjolet  Ver 0\.9b$')
refocus "$main"
xdotool key ctrl+b
book=$(wait_window '^Recipe Book$')
# The book writes its index once everything is listed.
for _ in $(seq 1 6000); do
    compgen -G "$XDG_CACHE_HOME/marjolet/*.index" >/dev/null && break
    sleep 0.1
done
compgen -G "$XDG_CACHE_HOME/marjolet/*.index" >/dev/null || fail "the book did not finish loading"

fields=("$here/atspi_fields.py")
# Waits until what a list of the book shows reads exactly as expected: `rows LIST N` its first N
# rows, `row LIST R` its row R.
expect_list() {
    local expected=$1 got=
    shift
    for _ in $(seq 300); do
        got=$("${fields[@]}" "$1" 'Recipe Book' "${@:2}" 2>"$work.walk" || true)
        [[ "$got" == "$expected" ]] && return 0
        sleep 0.1
    done
    fail "the list $2 reads:
$got
expected:
$expected
$(cat "$work.walk")"
}
# The count of every recipe (the first row of the categories) and of one category (the row
# after the categories before it: Category 000, 001, ...).
expect_counts() {
    expect_list "All recipes | $1" row Categories 0
    expect_list "Category $2 | $3" row Categories $((10#$2 + 1))
}

expect_counts "$total" 517 "$in517"
refocus "$book"
xdotool type --delay 20 'WOMBATINE'
expect_list 'Wombat pie | Category 517 | ' rows Recipes 5

# Written from a shell into one of the 1,000 categories.
printf '\0\0Quokka stew\0\0carrots\0\0Simmer with quokkaberries.\0\0\0\0' \
    >"$work/Category 733/quokka.txt"
expect_counts "$((total + 1))" 733 "$((in733 + 1))"
refocus "$book"
xdotool key ctrl+a
xdotool type --delay 20 'quokkaberries'
expect_list 'Quokka stew | Category 733 | ' rows Recipes 5

# Removed from a shell: it leaves the count and the list.
rm "$work/Category 517/wombat.txt"
expect_counts "$total" 517 "$((in517 - 1))"
refocus "$book"
xdotool key ctrl+a
xdotool type --delay 20 'wombatine'
expect_list '' rows Recipes 5

refocus "$book"
xdotool key Escape
wait_gone '^Recipe Book$'
refocus "$main"
exit_from_menu
echo "PASS: $total recipes in 1,000 categories; a recipe written from a shell found, one removed gone"
