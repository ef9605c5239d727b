#!/usr/bin/env bash
# File > Import Recipes... by a web address, with the keyboard: a page served over HTTPS on
# loopback by a server whose certificate the tests' own authority signed (trusted through
# SSL_CERT_FILE, as OpenSSL takes it) is fetched, its schema.org recipe listed and imported into
# a new category as a recipe file, "recipe from" naming its author and the page's address.
set -euo pipefail
here=$(dirname "$0")
source "$here/x_session.sh"

start_display

mkdir "$work.certs" "$work.pages"
/usr/bin/python3 "$here/../mailtls/make_certificates.py" "$work.certs" >/dev/null
cat >"$work.pages/soup.html" <<'PAGE'
<!DOCTYPE html>
<html><head><title>Soup</title>
<script type="application/ld+json">
{"@context": "https://schema.org", "@type": "Recipe", "name": "Nettle Soup",
 "author": {"@type": "Person", "name": "Wren"},
 "recipeIngredient": ["1 bag nettles", "1 onion"],
 "recipeInstructions": [{"@type": "HowToStep", "text": "Wash the nettles."}]}
</script></head><body><p>Nettle soup.</p></body></html>
PAGE
/usr/bin/python3 "$here/../interchange/https_server.py" "$work.certs" "$work.pages" >"$work.port" &
server_pid=$!
trap 'kill $server_pid 2>/dev/null || true; cleanup' EXIT
wait_file "$work.port"
port=$(head -n 1 "$work.port")
[[ -n "$port" ]] || fail "the HTTPS test server did not start"
address="https://localhost:$port/pages/soup.html"
export SSL_CERT_FILE="$work.certs/ca.pem"

start_program "$1"
main=$(wait_window '^Marjolet  Ver 0\.9b$')
refocus "$main"

xdotool key alt+f
settle
xdotool key i
dialog=$(wait_focused '^Import Recipes$')
xdotool key alt+w
xdotool type --delay 20 "$address"
xdotool key Return
# Room for the fetch on a busy machine.
sleep 2
refocus "$dialog"
xdotool key alt+p
settle
xdotool key End Up
settle
xdotool key Tab
xdotool type --delay 20 'Web'
xdotool key alt+i
wait_focused '^Information$' >/dev/null
xdotool key Return
wait_gone '^Import Recipes$'
wait_file "$work/Web/Nettle Soup.txt"
expect_bytes "$work/Web/Nettle Soup.txt" \
    "\\0\\0Nettle Soup\\0\\0001 bag nettles\\r\\n1 onion\\0\\0Wash the nettles.\\0\\0Wren, $address\\0\\0"
refocus "$main"
exit_from_menu
echo "PASS: a recipe page fetched over HTTPS by its address and imported into a new category"
