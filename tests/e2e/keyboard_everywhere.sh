#!/usr/bin/env bash
# Every command of the menus and the controls of the windows, reached and used with the keyboard
# alone, as a person who works without a mouse does: a table of key sequences and what each must
# reach (a window opened and focused, the focus on a control, a control's text, a file written,
# the program ended). The focus inside a window is read through AT-SPI, as a screen reader reads
# it (run inside dbus-run-session).
#   keyboard_everywhere.sh STAGE_DIR CONTACT_ADDRESS WEB_PAGE [openbox]
# (the about box's two links; with "openbox", under that window manager, else with none)
set -euo pipefail
here=$(dirname "$0")
source "$here/x_session.sh"

start_accessibility_bus
start_display
[[ "${4:-}" == openbox ]] && start_window_manager
start_program "$1"
main=$(wait_window '^Marjolet  Ver 0\.9b$')
refocus "$main"
walk="$here/atspi_walk.py"

# Presses each key of a row ("type:TEXT" types TEXT, "_" standing for a blank in it; a row whose
# keys are "_" alone presses none), letting the program take in each one.
press() {
    local key
    for key in "$@"; do
        if [[ "$key" == _ ]]; then
            continue
        elif [[ "$key" == type:* ]]; then
            xdotool type --delay 20 "$(tr _ ' ' <<<"${key#type:}")"
        else
            xdotool key "$key"
        fi
        settle
    done
}

# What a row must reach:
#   window:TITLE          a window whose title matches TITLE shows and has the focus
#   gone:TITLE            no window's title matches TITLE any more
#   focus:ROLE:NAME       the control with the keyboard focus (AT-SPI role and name)
#   text:ROLE:NAME=TEXT   the text that control holds
#   dir:NAME, file:NAME   a folder or file of that name in the program directory
#   bytes:NAME=BYTES      that file holds exactly BYTES (printf's escapes)
#   recipes:NAMES         the captions of the recipe windows open, separated by commas
#   ended                 the program ended cleanly
reach() {
    local what=$1 kind rest role name
    kind=${what%%:*}
    rest=${what#*:}
    case "$kind" in
    window) wait_focused "$rest" >/dev/null ;;
    gone) wait_gone "$rest" ;;
    focus)
        role=${rest%%:*}
        name=${rest#*:}
        "$walk" focused "$role" "$name" || fail "a key did not take the focus to $role $name"
        ;;
    text)
        role=${rest%%:*}
        rest=${rest#*:}
        name=${rest%%=*}
        local want got
        want=$(printf "${rest#*=}")
        for _ in $(seq 30); do
            got=$("$walk" text "$role" "$name")
            [[ "$got" == "$want" ]] && return 0
            sleep 0.1
        done
        fail "the $role $name holds '$got', not '$want'"
        ;;
    dir) for _ in $(seq 50); do [[ -d "$work/$rest" ]] && return 0; sleep 0.1; done
        fail "no folder $rest was made" ;;
    file) wait_file "$work/$rest" ;;
    bytes) expect_bytes "$work/${rest%%=*}" "${rest#*=}" ;;
    recipes)
        local got
        for _ in $(seq 30); do
            got=$("$walk" names 'Marjolet  Ver 0.9b' frame | paste -sd,)
            [[ "$got" == "$rest" ]] && return 0
            sleep 0.1
        done
        fail "the recipe windows open are '$got', not '$rest'"
        ;;
    ended) wait_exit ;;
    *) fail "a row of the table reaches '$what', which this script does not know" ;;
    esac
}

# keys (separated by blanks) | what they must reach. Rows run in order, each from where the one
# before left the program; a menu's letter chooses its item ("&New" and "&New Category..." share N
# in the File menu, "&Undo" and "C&ut" U and "&Search Again" and "&Scale Recipe..." S in the Edit
# menu: the letter moves on to the next of them, Enter chooses it).
table=$(cat <<'ROWS'
alt+f Return                             | focus:text:Date:
type:12_Jan_2025                         | text:text:Date:=12 Jan 2025
Tab type:Tea                             | focus:text:Recipe Name:
Tab type:leaves Return type:water        | focus:text:Ingredients:
Tab type:Steep_the_leaves.               | focus:text:Directions:
Tab type:Aunt_May                        | focus:text:Recipe From:
Tab                                      | focus:text:Date:
Tab Tab Tab Tab Tab                      | focus:text:Date:
alt+f s                                  | window:^Save File As\.\.\.$
ctrl+a type:tea Return                   | bytes:tea.txt=12 Jan 2025\0\0Tea\0\0leaves\r\nwater\0\0Steep the leaves.\0\0Aunt May\0\0
alt+e f                                  | window:^Find in Recipe$
type:water Return                        | focus:text:Ingredients:
alt+e u Return                           | text:text:Ingredients:=leaves
alt+e u u Return                         | text:text:Ingredients:=leaves\nwater
alt+e f type:leaves Return               | focus:text:Ingredients:
alt+e c ctrl+End alt+e p                 | text:text:Ingredients:=leaves\nwaterleaves
alt+e s Return type:X                    | text:text:Ingredients:=leaves\nwaterX
alt+e r                                  | window:^Word to Replace in Recipe$
ctrl+a type:X Return                     | window:^Replace Word in Recipe$
type:tea Return                          | window:^Confirm$
n                                        | text:text:Ingredients:=leaves\nwatertea
alt+f a                                  | window:^Save File As\.\.\.$
ctrl+a type:tea2 Return                  | bytes:tea2.txt=12 Jan 2025\0\0Tea\0\0leaves\r\nwatertea\0\0Steep the leaves.\0\0Aunt May\0\0
alt+f c                                  | recipes:
alt+f o                                  | window:^Open File$
ctrl+a type:tea.txt Return               | recipes:Tea
_                                        | focus:text:Date:
alt+e s s Return                         | window:^Scale Recipe$
Escape                                   | gone:^Scale Recipe$
_                                        | focus:text:Date:
alt+e l                                  | window:^Shopping List$
shift+Tab                                | focus:push button:Close
space                                    | gone:^Shopping List$
_                                        | focus:text:Date:
alt+i e                                  | window:^E-mail a Recipe$
_                                        | focus:text:Server:
Tab                                      | focus:push button:Server Settings...
Tab                                      | focus:text:Your E-mail:
Tab                                      | focus:text:Send To:
Tab                                      | focus:text:From:
Tab                                      | focus:text:To:
Tab                                      | focus:text:Subject:
Tab                                      | focus:text:Body:
Tab                                      | focus:push button:Send E-mail
Tab                                      | focus:push button:Cancel E-mail
alt+s                                    | window:^Outgoing Mail Server$
_                                        | focus:spin button:Port:
Tab                                      | focus:combo box:None
Tab Tab                                  | focus:push button:Cancel
space                                    | gone:^Outgoing Mail Server$
_                                        | focus:push button:Cancel E-mail
shift+Tab shift+Tab shift+Tab            | focus:text:Subject:
ctrl+a type:Tea_for_two                  | text:text:Subject:=Tea for two
Tab Tab Tab                              | focus:push button:Cancel E-mail
space                                    | gone:^E-mail a Recipe$
alt+f t                                  | window:^Options for Marjolet$
_                                        | focus:check box:Show toolbar
Tab Tab                                  | focus:check box:Show status line
space Tab                                | focus:text:Font:
Tab                                      | focus:text:Color:
Tab                                      | focus:spin button:Size:
Tab                                      | focus:text:Title Style:
Tab                                      | focus:push button:Apply
space                                    | bytes:mjl.ini=110
Tab                                      | focus:push button:Cancel
Tab                                      | focus:push button:OK
Tab Tab Tab                              | focus:check box:Show status line
space shift+Tab shift+Tab shift+Tab      | focus:push button:OK
space                                    | bytes:mjl.ini=111
_                                        | gone:^Options for Marjolet$
alt+f n Return                           | window:^Create New Category$
_                                        | focus:tree:Categories
Insert type:Soups Return                 | dir:Soups
alt+f n type:Cakes Return                | dir:Cakes
alt+f c                                  | gone:^Create New Category$
ctrl+b                                   | window:^Recipe Book$
_                                        | focus:text:Search
type:Tea                                 | focus:text:Search
Down                                     | focus:table cell:Tea
Tab                                      | focus:text:Search
Tab                                      | focus:table cell:All recipes
Down Down                                | focus:table cell:Soups
Tab                                      | focus:table:Recipes
shift+Tab Up Up Tab                      | focus:table cell:Tea
Escape                                   | gone:^Recipe Book$
alt+f b                                  | window:^Recipe Book$
Escape                                   | gone:^Recipe Book$
alt+f i                                  | window:^Import Recipes$
Escape                                   | gone:^Import Recipes$
alt+f e                                  | window:^Export Recipes$
Escape                                   | gone:^Export Recipes$
alt+f p                                  | window:^Error$
Return                                   | gone:^Error$
alt+f r                                  | window:^Page Setup$
Escape                                   | gone:^Page Setup$
alt+f v                                  | window:^Print Preview$
Escape                                   | gone:^Print Preview$
alt+f d                                  | window:^Export as PDF$
Escape                                   | gone:^Export as PDF$
alt+w c                                  | focus:text:Date:
alt+w t                                  | focus:text:Date:
alt+w m                                  | focus:frame:Tea
alt+w a                                  | focus:frame:Tea
alt+h c                                  | window:^Marjolet Help - Contents$
_                                        | focus:push button:Contents
Escape                                   | gone:^Marjolet Help - 
alt+h h                                  | window:^Marjolet Help - 
Escape                                   | gone:^Marjolet Help - 
F1                                       | window:^Marjolet Help - The main window$
Escape                                   | gone:^Marjolet Help - 
alt+h a                                  | window:^About Marjolet$
_                                        | focus:push button:OK
Tab                                      | focus:link:@CONTACT@
Tab                                      | focus:link:@WEB@
Tab                                      | focus:push button:OK
Return                                   | gone:^About Marjolet$
alt+f x                                  | ended
ROWS
)
table=${table//@CONTACT@/$2}
table=${table//@WEB@/$3}

while IFS='|' read -r keys what; do
    read -ra k <<<"$keys"
    press "${k[@]}"
    what=$(sed 's/^ *//; s/ *$//' <<<"$what")
    echo "keys: $keys-> $what"
    reach "$what"
done <<<"$table"

echo "every command and control in the table was reached with the keyboard"
