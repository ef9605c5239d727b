#!/usr/bin/env bash
# Makes the Debian package from BUILD_DIR into a temporary folder and checks it with lintian.
#   package_lintian.sh BUILD_DIR CHECK_PACKAGE
set -euo pipefail
build=$1
check=$2
out=$(mktemp -d /tmp/marjolet-package.XXXXXX)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log") || {
    cat "$out/cpack.log"
    exit 1
}
"$check" "$out"/marjolet_*.deb
