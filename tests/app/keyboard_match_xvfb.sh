#!/usr/bin/env bash
# A whole level-1 match won with the keyboard alone in a real window: the keys come from
# X (xdotool, as a player's keyboard sends them) and are the ones web_match_plan chose
# playing the same first launch headless (its "keys1" plan: Tab and Enter on the level
# selection, the board cursor's arrows and Enter in the match, then the overlay's next
# level and level 2's first piece). The game logs "user win" and opens level 2.
#
# usage: keyboard_match_xvfb.sh WEB_MATCH_PLAN DRAVOLIN ASSET_DIR OUT
# Exits 77 (skipped) when Xvfb is not installed; scripts/setup installs it.
set -u
plan_tool="$1" dravolin="$2" assets="$3" out="$4"
# shellcheck source=tests/support/xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"

skip_without_xvfb
command -v xdotool >/dev/null || { echo "FAIL: xdotool is not installed (scripts/packages/desktop-test.txt)"; exit 1; }

rm -rf "$out"
mkdir -p "$out/settings"
log="$out/game.log"
xvfb_pid="" game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  echo "--- game log (last lines)"; tail -n 30 "$log" 2>/dev/null
  exit 1
}

# The plan, for the window's shape (only the shape matters).
"$plan_tool" "$assets" 450 800 keys1 "$out/plan.json" || fail "web_match_plan could not play the match"

start_xvfb "$out" -fp built-ins || fail "$xvfb_error"

SDL_AUDIODRIVER=dummy "$dravolin" --assets "$assets" --settings "$out/settings" --size 450x800 2>"$log" &
game_pid=$!
win="$(find_window 20 --name '^Dravolin$')"
[ -n "$win" ] || fail "no game window appeared"
sleep 1
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"

# Each step of the plan is one line: {"key": NAME, ...} or {"wait": FRAMES, ...}.
keys=0
while IFS= read -r line; do
  if [[ "$line" =~ \"key\":\ \"([A-Za-z+]+)\" ]]; then
    case "${BASH_REMATCH[1]}" in
      Tab) k=Tab ;; Shift+Tab) k=shift+Tab ;; Enter) k=Return ;; Space) k=space ;;
      ArrowLeft) k=Left ;; ArrowRight) k=Right ;; ArrowUp) k=Up ;; ArrowDown) k=Down ;;
      *) fail "a key the script does not know: ${BASH_REMATCH[1]}" ;;
    esac
    xdotool key --delay 30 "$k"
    keys=$((keys + 1))
  elif [[ "$line" =~ \"wait\":\ ([0-9]+) ]]; then
    # The planned frames at 60 a second, and some more for a busy machine.
    sleep "$(( ${BASH_REMATCH[1]} * 13 / 600 )).$(( (${BASH_REMATCH[1]} * 13 / 60) % 10 ))"
  elif [[ "$line" =~ \"tap\" ]]; then
    fail "the plan has a tap"
  fi
done <"$out/plan.json"
echo "played $keys keys"

wait_for 50 grep -qx "user win" "$log" || fail "the match was not won"
wait_for 50 grep -qx "On menu button 1" "$log" || fail "level 1 was not opened by the keyboard"
grep -q "^host submitScore " "$log" || fail "the win was not recorded"
kill -0 "$game_pid" 2>/dev/null || fail "the game stopped"
echo "PASS: level 1 won with $keys keys in the window"
