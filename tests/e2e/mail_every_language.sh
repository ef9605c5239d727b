#!/usr/bin/env bash
# A Greek recipe typed into a new window and e-mailed through the real mail dialog, its name and
# subject in Greek, to the real SMTP server of the mail tests (aiosmtpd on a free loopback port,
# named in the mail server settings): the server's mail reader decodes every value exactly, and
# mail.ini keeps the Greek name in UTF-8 behind the byte-order mark.
set -euo pipefail
here=$(dirname "$0")
source "$here/x_session.sh"

start_mail_server

start_display
# Greek letters, accented ones too, from the Greek layout of the keyboard.
setxkbmap -layout us,gr
start_program "$1"
main=$(wait_window '^Marjolet  Ver 0\.9b$')
refocus "$main"

xdotool key ctrl+n
settle
xdotool type --delay 80 '3 Μαΐου'
xdotool key Tab
xdotool type --delay 80 'Μουσακάς'
xdotool key Tab
xdotool type --delay 80 'μελιτζάνες, κιμάς'
xdotool key Tab
xdotool type --delay 80 'Ψήνουμε.'
xdotool key Tab
xdotool type --delay 80 'γιαγιά'
settle

xdotool key alt+i
settle
xdotool key e
dialog=$(wait_focused '^E-mail a Recipe$')
settle
xdotool type --delay 20 '127.0.0.1'
# Past the server settings button beside the server.
xdotool key Tab Tab
xdotool type --delay 20 'eleni@example.gr'
xdotool key Tab
xdotool type --delay 20 'bob@example.net'
xdotool key Tab
xdotool type --delay 80 'Ελένη'
xdotool key Tab
xdotool type --delay 20 'Bob'
xdotool key Tab
xdotool key ctrl+a
xdotool type --delay 80 'Συνταγή: Μουσακάς'
xdotool key Tab
xdotool type --delay 80 'Καλή όρεξη!'
settle
# "Send E-mail", at the dialog's bottom left.
xdotool mousemove --window "$dialog" 100 259 click 1
wait_file "$mail_folder/message-1.json"
wait_file "$work/mail.ini"
settle
refocus "$main"
# Exit; the recipe was never saved, and need not be.
xdotool key alt+f
settle
xdotool key x
wait_focused '^Confirm$' >/dev/null
settle
xdotool key n
wait_exit

/usr/bin/python3 - "$mail_folder/message-1.json" <<'PY' || fail "the server read another message: $(cat "$mail_folder/message-1.eml")"
import json, sys
got = json.load(open(sys.argv[1], encoding="utf-8"))
expected = {
    "fromName": "Ελένη", "fromAddress": "eleni@example.gr",
    "toName": "Bob", "toAddress": "bob@example.net",
    "subject": "Συνταγή: Μουσακάς", "charset": "utf-8",
    "body": "Καλή όρεξη!\r\nRecipe from Marjolet\r\nΜουσακάς (3 Μαΐου) from γιαγιά\r\n"
            "Ingredients:\r\nμελιτζάνες, κιμάς\r\nDirections:\r\nΨήνουμε.\r\n",
}
for key, value in expected.items():
    if got.get(key) != value:
        print("%s: %r, expected %r" % (key, got.get(key), value), file=sys.stderr)
        sys.exit(1)
PY
grep -q '^Content-Type: text/plain; charset=utf-8' "$mail_folder/message-1.eml" ||
    fail "the message does not say it is UTF-8"
expect_bytes "$work/mail.ini" '\xef\xbb\xbf127.0.0.1\r\neleni@example.gr\r\nbob@example.net\r\nΕλένη\r\nBob\r\n'
echo "PASS: a Greek recipe mailed through the real dialog, decoded exactly by the server's reader"
