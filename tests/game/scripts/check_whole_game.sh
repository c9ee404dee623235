#!/usr/bin/env bash
# The scripted whole-game runs of the dravolin app, checked end to end:
#   run 1  first launch: level 1 won by taps on the board, share, replay and a lost match,
#          next level, the back key and Quit out of a match, the back key on the level
#          selection;
#   run 2  relaunch on the same settings: level 2, unlocked by run 1, opens;
#   run 3  a settings directory with level 4 unlocked: a level-4 match in progress.
# The scripts come from whole_game_gen, which plays the same runs in-process and notes what
# each screenshot must show; shot_check then looks at the app's screenshots.
#
#   check_whole_game.sh GENERATOR APP ASSET_DIR OUT_DIR SHOT_CHECK
set -euo pipefail

abs() { case "$1" in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
gen=$(abs "$1") app=$(abs "$2") assets=$(abs "$3") out=$(abs "$4") shotcheck=$(abs "$5")
rm -rf "$out"
mkdir -p "$out"
"$gen" "$assets" "$out"
cd "$out"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

run() {  # run NAME SETTINGS_DIR
    local status=0
    "$app" --headless --script "$1.txt" --settings "$2" --assets "$assets" >"$1.log" 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
        fail "$1 exited with status $status"
        tail -n 30 "$1.log"
    fi
}

# Each expected line must appear in the log, in this order (other lines may come between).
expect_in_order() {  # expect_in_order LOG LINE...
    local log=$1
    shift
    local expected=("$@") next=0 line
    while IFS= read -r line && [ "$next" -lt "${#expected[@]}" ]; do
        [ "$line" = "${expected[$next]}" ] && next=$((next + 1))
    done <"$log"
    if [ "$next" -lt "${#expected[@]}" ]; then
        fail "$log: missing (in order) \"${expected[$next]}\""
    fi
}

expect_count() {  # expect_count LOG LINE N
    local n
    n=$(grep -cxF -- "$2" "$1" || true)
    [ "$n" -eq "$3" ] || fail "$1: \"$2\" appears $n times, expected $3"
}

magic_is() {  # magic_is FILE HEX
    [ -f "$1" ] && [ "$(head -c $((${#2} / 2)) "$1" | od -An -tx1 | tr -d ' \n')" = "$2" ]
}

settings="$out/settings"
run run1 "$settings"
expect_in_order run1.log \
    "host showAd" \
    "On menu button 1" "host hideAd" \
    "user win" "sound getpoint.wav" "host showAd" \
    "onShareMenu" "sound tap.wav" "host showShareImagePath $settings/Dravolin_Score.jpg" \
    "onReplayMenu" "sound tap.wav" "host hideAd" \
    "sound hitwall.wav" \
    "onNextMenu" "sound tap.wav" "host hideAd" \
    "sound tap.wav" "host showAd" \
    "On menu button 2" "host hideAd" \
    "sound tap.wav" "host showAd" \
    "host confirmQuitApp"
expect_count run1.log "user win" 1
expect_count run1.log "host confirmQuitApp" 1
grep -qE '^host submitScore [1-9][0-9]*$' run1.log || fail "run1.log: no positive score submitted"
grep -qxE 'ai win|user draw' run1.log || fail "run1.log: the replayed match was not lost"
magic_is "$settings/Dravolin_Score.jpg" ffd8ff || fail "no JPEG at $settings/Dravolin_Score.jpg"

# The relaunch: level 2 was locked on a first launch; now its tap opens a match.
run run2 "$settings"
expect_in_order run2.log "host showAd" "On menu button 2" "host hideAd"

run run3 "$out/settings3"
expect_in_order run3.log "On menu button 4" "host hideAd"

# Every screenshot of the three runs: the generator's picture, and the pieces where they belong.
"$shotcheck" "$out/shots.txt" "$out" || fail "the screenshots do not show the game (see above)"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed; logs and screenshots in $out"
    exit 1
fi
echo "whole-game runs: all checks passed ($out)"
