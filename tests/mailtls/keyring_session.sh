#!/bin/bash
# Runs a test program in a desktop session of its own: a private D-Bus session bus (run this
# script under dbus-run-session) with gnome-keyring-daemon serving the Secret Service, unlocked,
# and a home folder of its own that is removed afterwards.
set -euo pipefail
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_DATA_HOME=$home/.local/share XDG_CONFIG_HOME=$home/.config \
    XDG_CACHE_HOME=$home/.cache XDG_RUNTIME_DIR=$home/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# The login keyring is made and unlocked with a password of this session only.
eval "$(head -c 24 /dev/urandom | base64 | tr -d '\n' |
    gnome-keyring-daemon --unlock --components=secrets)"
"$@"
