#!/usr/bin/env bash
# The manual page formats without a warning from groff or man.
#   check_manual_page.sh PAGE
set -euo pipefail
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$1" 2>&1 >/dev/null)
[[ -z "$warnings" ]] || { echo "$warnings"; exit 1; }
echo "the manual page formats cleanly"
