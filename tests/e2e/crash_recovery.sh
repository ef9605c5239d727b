#!/usr/bin/env bash
# The real program typed into and killed (SIGKILL) at random moments, round after round: while
# keys arrive, while a recovery file is being written, just after a save. At each next start the
# recovery offers exactly the last text typed at least 2 seconds before the kill, or the saved file
# holds it; no recovery file is ever torn; the recipe file is only ever what a save wrote. The
# next start's "Recover Unsaved Recipes" is answered with Discard (and Yes); a last start Recovers
# the last round's text and saves it into its file.
#
#     crash_recovery.sh STAGE PROBE        (MARJOLET_CRASH_ROUNDS rounds, 20 unless set)
set -euo pipefail
here=$(dirname "$0")
source "$here/x_session.sh"
probe=$2
rounds=${MARJOLET_CRASH_ROUNDS:-20}
# Fixed by the test's own seed, printed so that a failing run can be repeated.
seed=${MARJOLET_CRASH_SEED:-$(date +%s)}
RANDOM=$seed
echo "seed $seed, $rounds rounds"

recipe="$work/tea.txt"
printf '\0\0Tea\0\0Water\0\0\0\0\0\0' >"$recipe"
words=(boil the water and pour it over mint leaves then steep five minutes strain sweeten serve
    warm with lemon slices or cold with ice cubes and a sprig of fresh mint on top)

now_ms() { date +%s%3N; }

# What the recovery and the recipe file hold now; fails on a torn recovery file.
look() {
    "$probe" "$work.state/marjolet/recovery" "$recipe" >"$work.probe" || fail "the probe failed"
    ! grep -q '^torn|' "$work.probe" || fail "a torn recovery file: $(cat "$work.probe")"
}

# Starts the program with the recipe file and, when the last round left recipes unsaved, answers
# "Recover Unsaved Recipes" with Discard and Yes.
start_round() {
    local offered=$1
    start_program "$stage" "$recipe"
    main=$(wait_window '^Marjolet  Ver 0\.9b$')
    if ((offered > 0)); then
        wait_focused '^Recover Unsaved Recipes$' >/dev/null
        settle
        xdotool key alt+d
        wait_focused '^Confirm$' >/dev/null
        settle
        xdotool key y
        wait_gone '^Recover Unsaved Recipes$'
    fi
    settle
    refocus "$main"
    # From the date to the directions, after what they hold.
    xdotool key Tab Tab Tab ctrl+End
    settle
}

stage=$1
start_display
offered=0
for ((round = 1; round <= rounds; ++round)); do
    look
    offered=$(grep -c '^offer|' "$work.probe" || true)
    before=$(od -An -tx1 <"$recipe")
    before_file=$(grep '^file' "$work.probe")
    start_round "$offered"

    # Typed in pieces of a few characters after what the file holds; after each, when it was sent
    # and what the directions hold then. Every third round saves (Ctrl+S) after a random piece and
    # goes on typing.
    text=${before_file#file|}
    times=()
    texts=()
    pieces=$((8 + RANDOM % 50))
    save_at=-1
    # (The last round does not, so that it leaves one recipe for the last start to recover.)
    ((round % 3 == 0 && round < rounds)) && save_at=$((RANDOM % pieces))
    saved=""
    for ((p = 0; p < pieces; ++p)); do
        piece="${words[RANDOM % ${#words[@]}]} "
        xdotool type --delay 15 "$piece"
        text+=$piece
        times+=("$(now_ms)")
        texts+=("$text")
        if ((p == save_at)); then
            xdotool key ctrl+s
            saved=$text
            # Killed in the middle of the save now and then.
            if ((RANDOM % 2 == 0)); then
                sleep "0.0$((RANDOM % 10))"
                break
            fi
        fi
    done
    # A pause of a random length before the kill: before the recovery file is written, while it
    # is, or long after.
    sleep "$((RANDOM % 2)).$((RANDOM % 10))"
    killed_at=$(now_ms)
    kill -KILL "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    app_pid=

    # The last text sent at least 2 seconds before the kill.
    due=""
    for ((i = 0; i < ${#times[@]}; ++i)); do
        ((times[i] <= killed_at - 2000)) && due=${texts[i]}
    done
    look
    file=$(grep '^file' "$work.probe")
    if [[ -z "$saved" ]]; then
        [[ "$(od -An -tx1 <"$recipe")" == "$before" ]] || fail "round $round: the recipe file changed without a save: $file"
    else
        [[ "$file" == "$before_file" || "$file" == "file|$saved" ]] ||
            fail "round $round: the recipe file holds neither the old recipe nor the save: $file"
    fi
    kept=""
    while IFS='|' read -r _ bound path name ingredients directions; do
        [[ "$bound|$path|$name|$ingredients" == "1|$recipe|Tea|Water" ]] ||
            fail "round $round: offered another recipe: $(cat "$work.probe")"
        # What was typed at some moment: the beginning of all that was typed.
        [[ "${text:0:${#directions}}" == "$directions" ]] ||
            fail "round $round: offered '$directions', never typed (typed: '$text')"
        ((${#directions} > ${#kept})) && kept=$directions
    done < <(grep '^offer|' "$work.probe")
    newest=$kept
    [[ "$file" == "file|$saved" && ${#saved} -gt ${#newest} ]] && newest=$saved
    ((${#newest} >= ${#due})) ||
        fail "round $round: the recovery offers '$kept' and the file holds '${file#file|}', but '$due' was typed 2 s before the kill"
    echo "round $round: typed ${#text}, due ${#due}, offered ${#kept}, saved ${#saved}"
done

# The last start Recovers what the last round left, and Save writes it into its file.
look
offered=$(grep -c '^offer|' "$work.probe" || true)
if ((offered == 1)); then
    last=$(grep '^offer|' "$work.probe" | tail -n 1 | cut -d'|' -f6)
    start_program "$stage"
    main=$(wait_window '^Marjolet  Ver 0\.9b$')
    wait_focused '^Recover Unsaved Recipes$' >/dev/null
    settle
    xdotool key alt+r
    wait_gone '^Recover Unsaved Recipes$'
    refocus "$main"
    # The file is as the killed program read it: Save asks nothing. A slow (sanitized) program may
    # not have the recovered window up and active when the list has gone, and Ctrl+S then finds
    # no recipe to save: it is pressed again until the file holds the recovered text.
    expected=$(printf "\\0\\0Tea\\0\\0Water\\0\\0${last}\\0\\0\\0\\0" | od -An -tx1)
    for _ in 1 2 3 4 5; do
        xdotool key ctrl+s
        for _ in $(seq 1 20); do
            [[ "$(od -An -tx1 <"$recipe")" == "$expected" ]] && break 2
            sleep 0.1
        done
    done
    expect_bytes "$recipe" "\\0\\0Tea\\0\\0Water\\0\\0${last}\\0\\0\\0\\0"
    exit_from_menu
    look
    ! grep -q '^offer|' "$work.probe" || fail "a recovery file outlived the save: $(cat "$work.probe")"
fi
echo "PASS: $rounds rounds killed at random moments lost nothing typed 2 s before the kill"
