#!/usr/bin/env bash
# shot_check has teeth: on the screenshots of the whole-game runs it passes, and it fails
# when a match screenshot shows another screen (the pieces are not where the board has
# them), when a screenshot is missing, and on a probe it cannot read.
#
#   check_shot_check.sh SHOT_CHECK WHOLE_GAME_DIR OUT_DIR
set -uo pipefail
check=$1 runs=$2 out=$3
rm -rf "$out"
mkdir -p "$out"
cp "$runs"/*.png "$out"/ || exit 1
status=0
fail() {
    echo "FAIL: $*"
    status=1
}

"$check" "$runs/shots.txt" "$out" >"$out/good.log" || fail "the runs' own screenshots fail (see $out/good.log)"

# A probe whose X also occurs in the file name (the 1 of match_level1) is read as X.
grep -m1 ' black$' "$runs/shots.txt" | sed 's/^\([^ ]*\) [0-9]* /\1 1 /' >"$out/x-in-name.txt"
grep -q '^match_level1.png 1 ' "$out/x-in-name.txt" || fail "no probe line to rewrite"
"$check" "$out/x-in-name.txt" "$out" >"$out/x-in-name.log" 2>&1
[ $? -eq 1 ] && grep -q 'match_level1.png: shows' "$out/x-in-name.log" ||
    fail "a probe at x=1 on match_level1.png was misread: $(cat "$out/x-in-name.log")"

# The level selection in place of the level-1 match: both the picture and the pieces fail.
cp "$out/level_select.png" "$out/match_level1.png"
"$check" "$runs/shots.txt" "$out" >"$out/swapped.log" && fail "a level selection passed for the level-1 match"
grep -q '^FAIL: match_level1.png: .* pixels differ' "$out/swapped.log" || fail "the picture comparison did not fail"
grep -q '^FAIL: match_level1.png: shows .* where a \(white\|black\) piece belongs' "$out/swapped.log" ||
    fail "no piece probe failed"

cp "$runs/match_level1.png" "$out/match_level1.png"
rm "$out/relaunch.png"
"$check" "$runs/shots.txt" "$out" >"$out/missing.log" && fail "a missing screenshot passed"
grep -q '^FAIL: relaunch.png: missing' "$out/missing.log" || fail "the missing relaunch.png was not named"

# Bad input: a probe line without coordinates is reported as such (status 2).
echo "match_level1.png here white" >"$out/bad.txt"
"$check" "$out/bad.txt" "$out" >"$out/bad.log" 2>&1
[ $? -eq 2 ] && grep -q 'bad probe line' "$out/bad.log" || fail "a bad probe line was not reported"

[ "$status" -eq 0 ] && echo "shot_check fails on a wrong or a missing screenshot and on a bad probe"
exit "$status"
