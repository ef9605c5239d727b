# Shared by the end-to-end scripts: a private Xvfb display, the staged program copied into a
# temporary program directory, and waiting on what a person would see.

work=$(mktemp -d "${TMPDIR:-/tmp}/marjolet-e2e.XXXXXX")
# The user's cache (the recipe book's index) is the test's own, and goes with it.
export XDG_CACHE_HOME="$work.cache"
xvfb_pid=
wm_pid=
app_pid=

cleanup() {
    [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null || true
    [[ -n "${smtp_pid:-}" ]] && kill "$smtp_pid" 2>/dev/null || true
    [[ -n "${a11y_pid:-}" ]] && kill "$a11y_pid" 2>/dev/null || true
    [[ -n "$wm_pid" ]] && kill "$wm_pid" 2>/dev/null || true
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    # The work folder and every file the scripts keep beside it ($work.log, $work.smtp, ...),
    # folders a script made read-only included.
    chmod -R u+w "$work" 2>/dev/null || true
    rm -rf "$work" "$work".*
}
trap cleanup EXIT

# Says what failed, with what the program printed so far.
fail() {
    echo "FAIL: $*" >&2
    if [[ -n "$xvfb_pid" ]] && ! kill -0 "$xvfb_pid" 2>/dev/null; then
        echo "--- the X server of display ${DISPLAY:-(none yet)} is gone" >&2
    fi
    if [[ -n "$xvfb_pid" ]] && kill -0 "$xvfb_pid" 2>/dev/null; then
        echo "--- the windows on the display:" >&2
        local id
        for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
            echo "  $(xdotool getwindowname "$id" 2>/dev/null)" >&2
        done
        echo "--- the window with the focus: $(xdotool getwindowfocus getwindowname 2>/dev/null)" >&2
    fi
    if [[ -s "$work.log" ]]; then
        echo "--- the program's output:" >&2
        tail -n 40 "$work.log" >&2
    fi
    exit 1
}

# The X server picks a free display itself and writes its number on a pipe once it accepts
# clients, so tests running side by side never share one. Opening the pipe waits for the server's
# side to open it too, and the read for the number, or for the end of the pipe if the server
# ended first. (The number once went to a plain file, which only the server's own redirection
# made: on a loaded machine the script could look for it before it was there.)
# It never resets: by default an X server starts afresh when its last client leaves (xdpyinfo
# below, setxkbmap), and a program connecting in that moment could not connect, or found a
# server without what the script had set up.
start_display() {
    local n=
    mkfifo "$work.display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work.display" \
        >/dev/null 2>"$work.xvfb" &
    xvfb_pid=$!
    read -r -t 120 n <"$work.display" || true
    [[ "$n" =~ ^[0-9]+$ ]] || fail "no Xvfb display could be started: $(cat "$work.xvfb")"
    export DISPLAY=":$n"
    xdpyinfo >/dev/null 2>&1 || fail "the display $DISPLAY takes no client: $(cat "$work.xvfb")"
}

# Starts an accessibility bus of the test's own, in the session bus the script runs in
# (dbus-run-session), for the program and the AT-SPI walker (atspi_walk.py); a program started
# after it reports to it.
a11y_pid=
start_accessibility_bus() {
    [[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]] || fail "no session bus of the test's own: run in dbus-run-session"
    # Its socket goes in a runtime folder of the test's own: without one it is ~/.cache/at-spi/bus,
    # one path for every test of this user, which a test running beside this one takes over.
    mkdir -m 700 "$work.a11yrun"
    XDG_RUNTIME_DIR="$work.a11yrun" /usr/libexec/at-spi-bus-launcher --launch-immediately \
        >"$work.a11y" 2>&1 &
    a11y_pid=$!
    # The launcher takes a moment to own its name on the session bus (longer on a loaded
    # machine): a screen reader, or the walker, that asks before then finds no accessibility bus.
    # Asked whether the name has an owner, the session bus answers without starting a launcher
    # of its own (a call to the name itself would, and two launchers leave the walker with no
    # bus it can register on).
    local owned=
    for _ in $(seq 100); do
        owned=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | awk '/boolean/ { print $2 }' ||
            true)
        [[ "$owned" == true ]] && break
        kill -0 "$a11y_pid" 2>/dev/null || break
        sleep 0.1
    done
    [[ "$owned" == true ]] || fail "the accessibility bus did not start: $(cat "$work.a11y")"
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
        >/dev/null 2>&1 || fail "the accessibility bus gives no address: $(cat "$work.a11y")"
    # The program started after this speaks to it, as it does when a screen reader runs.
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
}

# Starts openbox on the display, with its own settings (none of the user's), and waits until it
# manages windows: it then owns the screen's window manager selection.
start_window_manager() {
    mkdir -p "$work.wm/openbox"
    XDG_CONFIG_HOME="$work.wm" openbox --sm-disable >"$work.wm.log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 1 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        kill -0 "$wm_pid" 2>/dev/null || break
        sleep 0.1
    done
    fail "openbox did not start: $(cat "$work.wm.log" 2>/dev/null)"
}

# The top edge of a window's frame, its title bar included: where a window manager put it in a
# frame of its own, the frame's; else the window's own.
frame_top() {
    xwininfo -id "$1" -stats -tree | awk '
        /Absolute upper-left Y/ { a = $4 }
        /Relative upper-left Y/ { r = $4 }
        /Parent window id/ { root = /the root window/ }
        END { print root ? a : a - r }'
}

# start_program STAGE [ARGUMENT...]: the arguments go to the program.
start_program() {
    local stage=$1
    cp "$stage/marjolet" "$stage/mjl.hlp" "$work/"
    unset QT_QPA_PLATFORM
    # A runtime folder of its own, so the program never hands over to one the user runs.
    mkdir -p -m 700 "$work.run"
    # Run by root, the program would write its application path entry into the machine's
    # /usr/local/share/applications: there it sees an empty folder of its own instead.
    local private=()
    if ((EUID == 0)) && unshare --mount --propagation private true 2>/dev/null; then
        private=(unshare --mount --propagation private
            sh -c 'mount -t tmpfs -o mode=0755 marjolet-e2e /usr/local/share; exec "$0" "$@"')
    fi
    # And a state folder of its own: the recovery files of a program the test ends stay there.
    mkdir -p -m 700 "$work.state"
    # And settings of its own: Qt's file dialog keeps the folders it last showed in the user's
    # settings, where a test beside this one would find them.
    (cd / && XDG_RUNTIME_DIR="$work.run" XDG_STATE_HOME="$work.state" \
        XDG_CONFIG_HOME="$work.config" exec "${private[@]}" "$work/marjolet" "${@:2}") \
        >"$work.log" 2>&1 &
    app_pid=$!
}

# Waits for a window whose title matches, prints its id.
wait_window() {
    local pattern=$1 id
    for _ in $(seq 1 150); do
        id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1 || true)
        if [[ -n "$id" ]]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    fail "no window titled '$pattern' appeared"
}

# Waits until no window's title matches.
wait_gone() {
    for _ in $(seq 1 150); do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    fail "the window titled '$1' stayed"
}

# Waits for a window whose title matches to have the keyboard focus, prints its id. Keys typed
# into a window that has only just shown go to the one that had the focus before.
wait_focused() {
    local id
    id=$(wait_window "$1")
    for _ in $(seq 1 50); do
        [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$id" ]] && {
            echo "$id"
            return 0
        }
        sleep 0.1
    done
    fail "the window titled '$1' did not take the focus"
}

wait_file() {
    for _ in $(seq 1 100); do
        [[ -s "$1" ]] && return 0
        sleep 0.1
    done
    fail "$1 was not written"
}

# Waits for the program to end, and fails unless it ended with status 0 (a crash at exit, or a
# sanitizer's report, ends it otherwise).
wait_exit() {
    local status=0
    for _ in $(seq 1 100); do
        if ! kill -0 "$app_pid" 2>/dev/null; then
            wait "$app_pid" || status=$?
            app_pid=
            ((status == 0)) || fail "the program ended with status $status:
$(cat "$work.log")"
            return 0
        fi
        sleep 0.1
    done
    fail "the program did not end"
}

# Starts the mail tests' real SMTP server (aiosmtpd) on a free loopback port, the mail it receives
# going to $mail_folder, and names it in the program's mail server settings with no security.
smtp_pid=
start_mail_server() {
    mail_folder="$work/received"
    mkdir "$mail_folder"
    /usr/bin/python3 "$here/../mailsupport/smtp_server.py" "$mail_folder" >"$work.smtp" &
    smtp_pid=$!
    wait_file "$work.smtp"
    port=$(head -n 1 "$work.smtp")
    [[ -n "$port" ]] || fail "aiosmtpd did not start"
    # The plain dialogue, on the server's port.
    printf '%s\r\nNone\r\nNone\r\n\r\n' "$port" >"$work/mailserver.ini"
}

# Lets the program take in what was typed before the next step looks at it.
settle() {
    sleep 0.4
}

# Opens a recipe file through the program's real Open dialog, as a user does: Ctrl+O, the path
# typed over what the name field holds, Return; waits until the dialog has gone.
open_with_dialog() {
    xdotool key ctrl+o
    wait_focused '^Open File$' >/dev/null
    settle
    xdotool key ctrl+a
    xdotool type --delay 20 "$1"
    xdotool key Return
    wait_gone '^Open File$'
}

# Gives the focus back to a window, as a window manager would when a dialog over it closes
# (plain Xvfb has none).
refocus() {
    xdotool windowfocus --sync "$1" 2>/dev/null || true
    settle
}

# Exit from the File menu, with the keyboard, and wait for the program to end cleanly.
exit_from_menu() {
    xdotool key alt+f
    settle
    xdotool key x
    wait_exit
}

# Waits until FILE holds exactly the bytes that printf makes of FORMAT (a save may take a moment
# on a slow disk: it syncs the file and its folder), and fails if it does not come to hold them.
expect_bytes() {
    local file=$1 format=$2 expected actual
    expected=$(printf "$format" | od -An -tx1)
    for _ in $(seq 1 100); do
        actual=$(od -An -tx1 <"$file" 2>/dev/null || true)
        [[ "$expected" == "$actual" ]] && return 0
        sleep 0.1
    done
    fail "$file holds other bytes:
$actual
expected:
$expected"
}
