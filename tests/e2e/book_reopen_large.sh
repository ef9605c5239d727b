#!/usr/bin/env bash
# A large book opened twice in the real program: the first opening reads every recipe and
# writes the book's index on disk; the second takes it back and completes sooner; a recipe
# written from a shell between the two is found and opens. An opening is complete when the book
# counts every recipe and shows no progress, as a screen reader reads the window.
#   book_reopen_large.sh STAGE_DIR   (run inside dbus-run-session) The book has 40,000 recipes of about
# 1 KB in 100 categories (short enough for a machine of two cores); MARJOLET_E2E_BOOK_RECIPES
# sets another size (100000 for the size the book is made for).
set -euo pipefail
here=$(dirname "$0")
source "$here/x_session.sh"

count=${MARJOLET_E2E_BOOK_RECIPES:-40000}
start_accessibility_bus
start_display
fields=("$here/atspi_fields.py")

python3 - "$work" "$count" <<'PY'
import os, random, sys
root, count = sys.argv[1], int(sys.argv[2])
words = ("flour sugar butter onion garlic simmer bake stir gently until golden water salt "
         "pepper leek potato coconut milk lemon thyme oven minutes serve warm cold chicken "
         "beef rice beans tomato").split()
rng = random.Random(20)
for c in range(100):
    os.mkdir(os.path.join(root, "Category %02d" % c))
for i in range(count):
    ingredients = "\r\n".join(rng.choice(words) for _ in range(30))
    directions = " ".join(rng.choice(words) for _ in range(120))
    fields = ["", "Dish %d %s" % (i, rng.choice(words)), ingredients, directions, "Grandmother"]
    data = b"\0\0".join(f.encode() for f in fields) + b"\0\0"
    with open(os.path.join(root, "Category %02d" % (i % 100), "dish %d.txt" % i), "wb") as f:
        f.write(data)
PY

# The book's index goes to the cache folder of the test's own (x_session.sh).
index_written() { compgen -G "$XDG_CACHE_HOME/marjolet/*.index" >/dev/null; }

start_program "$1"
main=$(wait_window '^Marjolet  Ver 0\.9b$')

# Opens the book, which should count `$1` recipes; `took` is how many milliseconds passed until
# the book counted them all and showed no progress any more. The book writes its index anew
# once everything is listed.
open_book() {
    refocus "$main"
    # The walker looks for the window from before the key, so the time it reports is its own.
    "${fields[@]}" loaded 'Recipe Book' Categories 0 "All recipes | $1" >"$work.seen" 2>"$work.walk" &
    local walker=$! start
    for _ in $(seq 1 300); do
        [[ -s "$work.seen" ]] && break
        sleep 0.05
    done
    start=$(date +%s%N)
    xdotool key ctrl+b
    book=$(wait_window '^Recipe Book$')
    wait "$walker" || fail "the book did not show every recipe: $(cat "$work.walk")"
    took=$(($(tail -n 1 "$work.seen") - start / 1000000))
    # By now the book has taken the index it found away from its name (while it uses it).
    for _ in $(seq 1 1200); do
        index_written && break
        sleep 0.1
    done
    index_written || fail "the book's index was not written"
}

close_book() {
    refocus "$book"
    xdotool key Escape
    wait_gone '^Recipe Book$'
}

open_book "$count"
first=$took
close_book
index_written || fail "the index is not back in its place after the book closed"

printf '\0\0Quokka stew\0\0carrots\0\0Simmer with quokkaberries.\0\0\0\0' \
    >"$work/Category 42/quokka.txt"
# The second opening renames the index while it uses it, and writes a new one (it holds the
# recipe just written) once everything is listed.
open_book "$((count + 1))"
second=$took
((second < first)) || fail "the second opening took ${second} ms, the first ${first} ms"

refocus "$book"
xdotool type --delay 20 'QUOKKABERRIES'
settle
xdotool key Return
settle
refocus "$main"
xdotool type --delay 20 '2024'
xdotool key ctrl+s
settle
expect_bytes "$work/Category 42/quokka.txt" \
    '2024\0\0Quokka stew\0\0carrots\0\0Simmer with quokkaberries.\0\0\0\0'

close_book
refocus "$main"
exit_from_menu
echo "PASS: $count recipes opened in ${first} ms, again in ${second} ms; a recipe written meanwhile found and opened"
