#!/usr/bin/env bash
# The kitchen in the real program: a recipe opened and scaled from the 2 servings it states to 3
# in Edit > Scale Recipe..., put into the recipe and saved, then Ctrl+Z and a save give the file
# its original bytes back. Three recipes found in the recipe book go onto the shopping list from
# the list's context menu; the list's Export writes the merged lines, and its E-mail sends them,
# under the subject proposed for the list, through the mail dialog to the real SMTP server of the
# mail tests (aiosmtpd on loopback). With "openbox" after the program's folder, under that window
# manager; else with none.
set -euo pipefail
here=$(dirname "$0")
source "$here/x_session.sh"

start_mail_server

# Recipe files as the program writes them: five fields, each closed by two NULs, Windows-1252.
/usr/bin/python3 - "$work" <<'PY'
import os, sys
work = sys.argv[1]
def recipe(path, name, ingredients, directions):
    fields = ["", name, ingredients, directions, ""]
    with open(os.path.join(work, path), "wb") as f:
        f.write(b"".join(x.encode("cp1252") + b"\0\0" for x in fields))
os.mkdir(os.path.join(work, "Week"))
recipe("pancakes.txt", "Pancakes", "2 cups flour\r\n1 egg\r\nsalt to taste",
       "Serves 2\r\nMix and fry.")
recipe("Week/tart.txt", "Apple tart", "4 apples\r\n0.25 kg butter\r\n2 tbsp sugar",
       "A weekday bake.")
recipe("Week/leek.txt", "Leek soup", "Soup:\r\n2 leeks\r\n1 onion\r\n30 g butter\r\nsalt",
       "A weekday soup.")
recipe("Week/onion.txt", "Onion tart", "3 onions\r\n100 g butter\r\n1 tbsp sugar\r\nsalt",
       "A weekday tart.")
PY
pancakes='\0\0Pancakes\x00\x002 cups flour\r\n1 egg\r\nsalt to taste\0\0Serves 2\r\nMix and fry.\0\0\0\0'

start_display
[[ "${2:-}" == openbox ]] && start_window_manager
start_program "$1"
main=$(wait_window '^Marjolet  Ver 0\.9b$')
refocus "$main"

open_with_dialog "$work/pancakes.txt"
refocus "$main"
# From the date to the ingredients.
xdotool key Tab Tab
settle

# Edit > Scale Recipe...: its mnemonic is shared with Search Again, so a second "s" reaches it.
xdotool key alt+e
settle
xdotool key s s Return
dialog=$(wait_focused '^Scale Recipe$')
settle
xdotool key alt+t ctrl+a
xdotool type --delay 20 '3'
settle
xdotool key alt+r
wait_gone '^Scale Recipe$'
refocus "$main"
# Nothing is written until the user saves.
expect_bytes "$work/pancakes.txt" "$pancakes"
xdotool key ctrl+s
expect_bytes "$work/pancakes.txt" \
    '\0\0Pancakes\x00\x003 cups flour\r\n1\xbd egg\r\nsalt to taste\0\0Serves 2\r\nMix and fry.\0\0\0\0'
xdotool key ctrl+z
settle
xdotool key ctrl+s
expect_bytes "$work/pancakes.txt" "$pancakes"

# The book: the three recipes that say "weekday", all chosen, onto the shopping list from the
# context menu of the book's list (its eighth item).
xdotool key ctrl+b
book=$(wait_window '^Recipe Book$')
# Room for the loading on a busy machine.
sleep 2
refocus "$book"
xdotool type --delay 20 'weekday'
settle
xdotool key Down ctrl+a
settle
xdotool key Menu
settle
xdotool key Down Down Down Down Down Down Down Down Return
list=$(wait_window '^Shopping List$')
refocus "$list"

# Export: the lines as the window shows them, in a plain text file.
xdotool key alt+x
wait_focused '^Export Shopping List$' >/dev/null
settle
xdotool key ctrl+a
xdotool type --delay 20 "$work/list.txt"
xdotool key Return
wait_gone '^Export Shopping List$'
lines='[ ] 4 apples  (Apple tart)\r\n'\
'[ ] 380 g butter  (Apple tart, Leek soup, Onion tart)\r\n'\
'[ ] 3 tbsp sugar  (Apple tart, Onion tart)\r\n'\
'[ ] 2 leeks  (Leek soup)\r\n'\
'[ ] 4 onions  (Leek soup, Onion tart)\r\n'\
'[ ] salt  (Leek soup, Onion tart)\r\n'
expect_bytes "$work/list.txt" "$lines"
refocus "$list"

# E-mail: through the mail dialog, its sender and its settings.
xdotool key alt+e
dialog=$(wait_focused '^E-mail a Recipe$')
settle
xdotool type --delay 20 '127.0.0.1'
# Past the server settings button beside the server.
xdotool key Tab Tab
xdotool type --delay 20 'ann@example.org'
xdotool key Tab
xdotool type --delay 20 'bob@example.net'
xdotool key Tab
xdotool type --delay 20 'Ann'
xdotool key Tab
xdotool type --delay 20 'Bob'
# Past the subject the dialog proposes for the list.
xdotool key Tab Tab
xdotool type --delay 20 'For the week.'
settle
# "Send E-mail", at the dialog's bottom left.
xdotool mousemove --window "$dialog" 100 259 click 1
wait_file "$mail_folder/message-1.json"
wait_gone '^E-mail a Recipe$'
refocus "$main"
exit_from_menu

printf "$lines" >"$work.lines"
/usr/bin/python3 - "$mail_folder/message-1.json" "$work.lines" <<'PY' || fail "the server read another message: $(cat "$mail_folder/message-1.eml")"
import json, sys
got = json.load(open(sys.argv[1], encoding="utf-8"))
lines = open(sys.argv[2], encoding="utf-8", newline="").read()
expected = {
    "fromName": "Ann", "fromAddress": "ann@example.org",
    "toName": "Bob", "toAddress": "bob@example.net", "subject": "Shopping List",
    "body": "For the week.\r\n" + lines,
}
for key, value in expected.items():
    if got.get(key) != value:
        print("%s: %r, expected %r" % (key, got.get(key), value), file=sys.stderr)
        sys.exit(1)
PY
echo "PASS: scaled to 3 servings and undone; three recipes from the book merged on the shopping list, exported and mailed${2:+ under $2}"
