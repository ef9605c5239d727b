#!/usr/bin/env bash
# Makes the Debian package from BUILD_DIR into a temporary folder and checks it with lintian, and
# that it names its licence and recommends what its features need beyond what it depends on: a
# Secret Service provider for the mail login's keyring and the fonts that stand in for the default
# print font.
#   package_lintian.sh BUILD_DIR CHECK_PACKAGE
set -euo pipefail
build=$1
check=$2
out=$(mktemp -d "${TMPDIR:-/tmp}/marjolet-package.XXXXXX")
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log") || {
    cat "$out/cpack.log"
    exit 1
}
deb=$(echo "$out"/marjolet_*.deb)
"$check" "$deb"

recommends=$(dpkg-deb -f "$deb" Recommends)
[[ "$recommends" == "gnome-keyring | kwalletmanager, fonts-liberation, hunspell-en-us | hunspell-dictionary" ]] ||
    { echo "the package recommends '$recommends'"; exit 1; }
licence=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/marjolet/copyright |
    sed -n 's/^License: //p')
[[ "$licence" == "GPL-3.0-or-later" ]] || { echo "the copyright file names '$licence'"; exit 1; }
echo "the package recommends $recommends and is under $licence"
