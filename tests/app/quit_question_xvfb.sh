#!/usr/bin/env bash
# The quit question in a real window, on an X server with only its built-in fonts (where a
# system message box has no font to draw with):
#   - Escape on the level selection shows the question inside the game window and opens
#     no other window;
#   - Escape closes it and the game goes on (and so does a click on its No button);
#   - Escape then Enter quits with status 0.
# And a second window on the same data directory says in a notice of its own window that
# the directory is in use; Enter ends it with status 1.
# Screenshots of the window go to OUT (with ImageMagick's import, when installed).
#
# usage: quit_question_xvfb.sh DRAVOLIN ASSET_DIR OUT
# Exits 77 (skipped) when Xvfb is not installed; scripts/setup installs it.
set -u
dravolin="$1" assets="$2" out="$3"
# shellcheck source=tests/support/xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"

skip_without_xvfb
for tool in xdotool xwininfo; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/packages/desktop-test.txt)"; exit 1; }
done

rm -rf "$out"
mkdir -p "$out/settings"
log="$out/game.log"
xvfb_pid="" game_pid="" second_pid=""
cleanup() {
  [ -n "$second_pid" ] && kill "$second_pid" 2>/dev/null
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  echo "--- game log"; cat "$log" 2>/dev/null
  exit 1
}

start_xvfb "$out" -fp built-ins || fail "$xvfb_error"
echo "Xvfb on $DISPLAY with only its built-in fonts"

# Under AddressSanitizer (with LeakSanitizer on): Mesa unloads its OpenGL driver when the game
# closes its display, and what the driver allocated, referenced only from the driver's own
# globals, would then look leaked with no readable stack. Preloaded, the driver stays mapped
# and its memory reachable, so every leak that is left is a real one (the third-party ones
# are named in tests/lsan/third-party.supp).
game=("$dravolin")
asan_runtime="$(ldd "$dravolin" | awk '/libasan\.so/ {print $3; exit}')"
if [ -n "$asan_runtime" ]; then
  glx="$(ldconfig -p | awk '/libGLX_mesa\.so\.0 / {print $NF; exit}')"
  driver="$(dirname "$glx")/dri/swrast_dri.so"
  [ -f "$driver" ] || fail "no Mesa software driver at $driver (Xvfb's OpenGL; package libgl1-mesa-dri)"
  game=(env "LD_PRELOAD=$asan_runtime $driver" "$dravolin")
fi

SDL_AUDIODRIVER=dummy "${game[@]}" --assets "$assets" --settings "$out/settings" --size 450x800 2>"$log" &
game_pid=$!
win="$(find_window 20 --name '^Dravolin$')"
[ -n "$win" ] || fail "no game window appeared"
sleep 1   # the level selection's first frames

windows() { xwininfo -root -tree | grep -o '^ *0x[0-9a-f]*' | tr -d ' ' | sort; }
visible() { xdotool search --onlyvisible --name '' 2>/dev/null | sort; }
press() {
  xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
  xdotool key "$1"
}
logged() { grep -qF "$1" "$log"; }
count() { grep -cF "$1" "$log"; }
shot() {
  command -v import >/dev/null || return 0
  import -window "$win" "$out/$1" && echo "screenshot: $out/$1"
}

shot level-selection.png
windows >"$out/windows-before.txt"
visible >"$out/visible-before.txt"

# 0. A second game on the same data directory: a notice in its own window, Enter ends it.
SDL_AUDIODRIVER=dummy "${game[@]}" --assets "$assets" --settings "$out/settings" --size 450x800 2>"$out/second.log" &
second_pid=$!
second=""
for ((i = 0; i < 100; i++)); do
  second="$(xdotool search --onlyvisible --name '^Dravolin$' 2>/dev/null | grep -vx "$win" | head -n1)"
  [ -n "$second" ] && break
  sleep 0.1
done
[ -n "$second" ] || fail "the second game opened no window"
wait_for 50 grep -qF 'dialog: "Dravolin" shown' "$out/second.log" || fail "the second game showed no notice"
sleep 0.7
if command -v import >/dev/null; then import -window "$second" "$out/in-use-notice.png" && echo "screenshot: $out/in-use-notice.png"; fi
xdotool windowfocus --sync "$second" 2>/dev/null || xdotool windowfocus "$second"
xdotool key Return
wait_for 100 bash -c "! kill -0 $second_pid 2>/dev/null" || fail "Enter did not end the second game"
wait "$second_pid"
second_status=$?
second_pid=""
[ "$second_status" -eq 1 ] || fail "the second game ended with status $second_status, not 1"
kill -0 "$game_pid" 2>/dev/null || fail "the first game ended"

# 1. Escape: the question, in the game window, and no other window.
press Escape
wait_for 50 logged 'dialog: "Quit Dravolin" shown' || fail "Escape showed no quit question"
sleep 0.7   # its pop-in
windows >"$out/windows-question.txt"
visible >"$out/visible-question.txt"
diff -u "$out/windows-before.txt" "$out/windows-question.txt" || fail "the window tree changed while the question is shown"
diff -u "$out/visible-before.txt" "$out/visible-question.txt" || fail "another window is visible while the question is shown"
kill -0 "$game_pid" 2>/dev/null || fail "the game ended"
shot quit-question.png

# 2. Escape closes it; the game goes on.
press Escape
wait_for 50 logged 'dialog: "Quit Dravolin" answered no' || fail "Escape did not close the question"
sleep 1
kill -0 "$game_pid" 2>/dev/null || fail "the game ended after No"
[ "$(count 'dialog: "Quit Dravolin" shown')" -eq 1 ] || fail "the question came up again"
shot after-no.png

# 2b. A click on No closes it too. The question's No button lies 83 design units left of
# the centre and 50 below it (the game's dialog look: panel 330 high about the centre);
# the 450-pixel window is 640 design units wide.
press Escape
wait_for 50 bash -c "[ \$(grep -cF 'dialog: \"Quit Dravolin\" shown' '$log') -ge 2 ]" || fail "Escape showed no question again"
sleep 0.7
xdotool mousemove --window "$win" $((225 - 83 * 450 / 640)) $((400 + 50 * 450 / 640)) click 1
wait_for 50 bash -c "[ \$(grep -cF 'dialog: \"Quit Dravolin\" answered no' '$log') -ge 2 ]" || fail "a click on No did not close the question"
kill -0 "$game_pid" 2>/dev/null || fail "the game ended after a click on No"

# 3. Escape, then Enter: quits with status 0.
press Escape
wait_for 50 bash -c "[ \$(grep -cF 'dialog: \"Quit Dravolin\" shown' '$log') -ge 3 ]" || fail "the third Escape showed no question"
sleep 0.3
press Return
wait_for 100 bash -c "! kill -0 $game_pid 2>/dev/null" || fail "Enter did not quit the game"
wait "$game_pid"
status=$?
game_pid=""
[ "$status" -eq 0 ] || fail "the game quit with status $status"
logged 'dialog: "Quit Dravolin" answered yes' || fail "the quit was not the question's yes"
if grep -qiE "message ?box|No message system" "$log"; then fail "a system message box was tried"; fi
echo "PASS: the quit question lives in the game window; Escape or a click on No goes on, Escape then Enter quits (0)"
