#!/usr/bin/env bash
# The desktop window as a window manager (openbox) and a launcher see it, on an X server of
# its own (Xvfb):
#   1. the window's class is the desktop entry's StartupWMClass; its icon comes at every size
#      (16 to 256) in _NET_WM_ICON; the launcher's startup notification is ended ("remove:"
#      for DESKTOP_STARTUP_ID, quoted) and the id is on the window;
#   2. the first click on a window without focus acts (the rate button: its notice);
#   3. F11 and Alt+Enter switch to desktop fullscreen (the whole screen) and back, and
#      Alt+Enter is no Enter for the game (the quit question stays unanswered);
#   4. the window's size and place are kept: moved and sized, closed by the window manager,
#      started again, it is where it was; fullscreen too; a kill -9 keeps the last saved
#      place; a place on a screen that is gone is not used;
#   5. after a share (the first whole-game script up to it, in the window) the game says
#      where the picture was saved, the opener got the picture and no DESKTOP_STARTUP_ID, and
#      no opener is left a zombie.
# Screenshots go to OUT.
#
# usage: desktop_window_xvfb.sh DRAVOLIN ASSET_DIR DESKTOP_FILE STARTUP_LISTENER RUN1_SCRIPT OUT
# Exits 77 (skipped) when Xvfb is not installed; scripts/setup installs it.
set -u
dravolin="$1" assets="$2" desktop_file="$3" listener="$4" run1="$5" out="$6"
# shellcheck source=tests/support/xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"

skip_without_xvfb
for tool in openbox xdotool xwininfo xprop xmessage; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/packages/desktop-test.txt)"; exit 1; }
done

rm -rf "$out"
mkdir -p "$out"
log="$out/game.log"
xvfb_pid="" wm_pid="" game_pid="" listener_pid="" other_pid=""
cleanup() {
  for pid in "$game_pid" "$other_pid" "$listener_pid" "$wm_pid" "$xvfb_pid"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
  done
  wait 2>/dev/null
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  echo "--- game log ($log)"; cat "$log" 2>/dev/null
  exit 1
}
logged() { grep -qF -- "$1" "$log"; }
shot() {
  command -v import >/dev/null || return 0
  import -window "${2:-$win}" "$out/$1" && echo "screenshot: $out/$1"
}
# The window's client area: "X Y WIDTH HEIGHT" in screen pixels.
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                           /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {print x, y, w, h}'
}
fullscreen() { xprop -id "$win" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN; }
press() {
  xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
  xdotool key "$@"
}
# Starts the game (its arguments follow), finds its window in $win.
start_game() {
  SDL_AUDIODRIVER=dummy "$dravolin" --assets "$assets" "$@" 2>"$log" &
  game_pid=$!
  win="$(find_window 20 --name '^Dravolin$')"
  [ -n "$win" ] || fail "no game window appeared"
  wait_for 50 logged "host showAd" || fail "the level selection did not come up"
  sleep 0.5
  # SDL may drop a window it made while starting and make the game's anew (a start in
  # fullscreen, on a slow machine): the game's window is the one there once the level
  # selection is up.
  win="$(find_window 20 --name '^Dravolin$')"
  [ -n "$win" ] || fail "the game window went away after the start"
}
# Closes the window as a user does (the window manager's Alt+F4) and checks the exit.
close_game() {
  press alt+F4
  wait_for 100 bash -c "! kill -0 $game_pid 2>/dev/null" || fail "closing the window did not end the game"
  wait "$game_pid"
  local status=$?
  game_pid=""
  [ "$status" -eq 0 ] || fail "the game ended with status $status after its window was closed"
}

start_xvfb "$out" || fail "$xvfb_error"
start_window_manager "$out" || fail "$xvfb_error"
echo "Xvfb on $DISPLAY with openbox"

# --- 1. class, icon, startup notification ------------------------------------------------
"$listener" 200 >"$out/startup-messages.txt" &
listener_pid=$!
wait_for 50 grep -qsx listening "$out/startup-messages.txt" || fail "the startup listener did not start"
startup_id='dravolin-test "one" \ two_TIME0'
DESKTOP_STARTUP_ID="$startup_id" start_game --settings "$out/settings-1" --size 450x800

wm_class="$(sed -n 's/^StartupWMClass=//p' "$desktop_file")"
[ -n "$wm_class" ] || fail "$desktop_file has no StartupWMClass"
xprop -id "$win" WM_CLASS | grep -qxF "WM_CLASS(STRING) = \"$wm_class\", \"$wm_class\"" ||
  fail "WM_CLASS is $(xprop -id "$win" WM_CLASS), not the desktop entry's StartupWMClass $wm_class"
xprop -len 1000000 -id "$win" _NET_WM_ICON >"$out/icon.txt"  # -len: all of it
for size in 16 24 32 48 64 128 256; do
  grep -qF "Icon ($size x $size):" "$out/icon.txt" || fail "_NET_WM_ICON has no ${size}x$size icon: $(head -c 300 "$out/icon.txt")"
done
quoted='"dravolin-test \"one\" \\ two_TIME0"'
wait_for 50 grep -qxF "remove: ID=$quoted" "$out/startup-messages.txt" ||
  fail "no startup-notification end for the launcher's id; heard: $(cat "$out/startup-messages.txt")"
xprop -id "$win" _NET_STARTUP_ID | grep -qF 'dravolin-test \"one\" \\ two_TIME0' ||
  fail "the window has no _NET_STARTUP_ID: $(xprop -id "$win" _NET_STARTUP_ID)"
echo "ok: WM_CLASS $wm_class, icons 16..256, startup notification ended"

# --- 2. the first click on a window without focus -------------------------------------
xmessage -name dravolin-other -geometry 200x80+500+1100 "another window" &
other_pid=$!
other="$(find_window 10 --classname dravolin-other)"
[ -n "$other" ] || fail "the other window did not appear"
xdotool windowactivate --sync "$other" 2>/dev/null || xdotool windowfocus --sync "$other"
wait_for 50 bash -c "[ \"\$(xdotool getwindowfocus)\" != '$win' ]" || fail "the game window kept the focus"
sleep 0.3
# The rate button: 100 design units right of the centre, 300 below it (the level selection);
# the 450-point window is 640 design units wide.
read -r gx gy gw gh <<<"$(geometry "$win")"
xdotool mousemove --sync $((gx + 225 + 100 * 450 / 640)) $((gy + 400 + 300 * 450 / 640)) click 1
wait_for 50 logged "host openRatePage" || fail "the first click on the unfocused window did nothing"
wait_for 30 logged 'notice: Rate Dravolin: ' || fail "rate showed no notice (the build names no home page)"
sleep 0.7
shot rate-notice.png
press Escape
wait_for 30 logged 'dialog: "Rate Dravolin" answered' || fail "Escape did not close the rate notice"
kill "$other_pid" 2>/dev/null; wait "$other_pid" 2>/dev/null; other_pid=""
echo "ok: the first click on the unfocused window acted"

# --- 3. F11 and Alt+Enter ---------------------------------------------------------------
windowed="$(geometry "$win")"
for keys in F11 alt+Return; do
  press "$keys"
  wait_for 50 fullscreen || fail "$keys did not make the window fullscreen"
  wait_for 50 bash -c "[ \"\$(xwininfo -id $win | awk '/^ *Width:/ {w=\$NF} /^ *Height:/ {h=\$NF} END {print w\"x\"h}')\" = 720x1280 ]" ||
    fail "fullscreen after $keys is not the whole screen: $(geometry "$win")"
  sleep 0.5
  shot "fullscreen-$keys.png"
  press "$keys"
  wait_for 50 bash -c "! xprop -id $win _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN" || fail "$keys did not leave fullscreen"
  wait_for 50 bash -c "[ \"\$(xwininfo -id $win | awk '/Absolute upper-left X/ {x=\$NF} /Absolute upper-left Y/ {y=\$NF} /^ *Width:/ {w=\$NF} /^ *Height:/ {h=\$NF} END {print x, y, w, h}')\" = '$windowed' ]" ||
    fail "after $keys twice the window is at $(geometry "$win"), not $windowed"
done
# Alt+Enter is not Enter: under the quit question it answers nothing.
press Escape
wait_for 50 logged 'dialog: "Quit Dravolin" shown' || fail "Escape showed no quit question"
press alt+Return
wait_for 50 fullscreen || fail "Alt+Enter under the question did not make the window fullscreen"
sleep 0.5
kill -0 "$game_pid" 2>/dev/null || fail "Alt+Enter answered the quit question"
logged 'dialog: "Quit Dravolin" answered' && fail "Alt+Enter answered the quit question"
press alt+Return
press Escape
wait_for 50 logged 'dialog: "Quit Dravolin" answered no' || fail "Escape did not close the question"
close_game
echo "ok: F11 and Alt+Enter toggle desktop fullscreen"

# --- 4. the window's place between runs ------------------------------------------------
settings="$out/settings-2"
start_game --settings "$settings"
xdotool windowsize --sync "$win" 500 700
xdotool windowmove --sync "$win" 120 90
sleep 0.5
placed="$(geometry "$win")"
read -r px py pw ph <<<"$placed"
[ "$pw $ph" = "500 700" ] || fail "the window was not sized to 500x700: $placed"
close_game
grep -qx 'width 500' "$settings/window.txt" && grep -qx 'height 700' "$settings/window.txt" ||
  fail "window.txt does not hold the size: $(cat "$settings/window.txt" 2>/dev/null)"
start_game --settings "$settings"
[ "$(geometry "$win")" = "$placed" ] || fail "started again, the window is at $(geometry "$win"), not $placed"
press F11
wait_for 50 fullscreen || fail "F11 did not make the window fullscreen"
close_game
grep -qx 'fullscreen 1' "$settings/window.txt" || fail "window.txt does not say fullscreen: $(cat "$settings/window.txt")"
start_game --settings "$settings"
wait_for 50 fullscreen || fail "started again, the window is not fullscreen"
press F11
wait_for 50 bash -c "[ \"\$(xwininfo -id $win | awk '/Absolute upper-left X/ {x=\$NF} /Absolute upper-left Y/ {y=\$NF} /^ *Width:/ {w=\$NF} /^ *Height:/ {h=\$NF} END {print x, y, w, h}')\" = '$placed' ]" ||
  fail "leaving fullscreen, the window is at $(geometry "$win"), not $placed"
# A kill keeps the last saved place whole.
cp "$settings/window.txt" "$out/window-before-kill.txt"
xdotool windowmove --sync "$win" 60 60
sleep 0.3
kill -9 "$game_pid"; wait "$game_pid" 2>/dev/null; game_pid=""
cmp -s "$settings/window.txt" "$out/window-before-kill.txt" || fail "a kill changed window.txt"
ls "$settings"/window.txt.tmp.* >/dev/null 2>&1 && fail "a kill left a temporary window file"
# A place on a screen that is gone (this one is 720 wide): the default place instead.
printf 'dravolin-window 1\nx 3000\ny 90\nwidth 500\nheight 700\nfullscreen 0\n' >"$settings/window.txt"
start_game --settings "$settings"
logged "is on no screen now" || fail "a place off every screen was not refused"
read -r dx dy dw dh <<<"$(geometry "$win")"
[ "$dx" -lt 720 ] && [ "$dx" -ge 0 ] || fail "the window opened off the screen at $dx,$dy"
close_game
echo "ok: size $pw x $ph and place $px,$py kept between runs, fullscreen too"

# --- 5. share: where the picture went, and no zombie ---------------------------------------
fake="$out/fake-bin"
mkdir -p "$fake"
cat >"$fake/xdg-open" <<'EOS'
#!/bin/sh
printf '%s startup=%s\n' "$1" "${DESKTOP_STARTUP_ID-unset}" >>"$DRAVOLIN_OPENED"
EOS
chmod +x "$fake/xdg-open"
# The first whole-game script up to its share, then the notice's screenshot, then time for
# the check (the test ends the game). Without vsync the scripted frames wait for no refresh.
sed -n '1,/^# replay level 1/p' "$run1" | sed '$d' >"$out/share.txt"
printf 'frames 30\nshot share-notice.png\nframes 2000000\n' >>"$out/share.txt"
settings="$out/settings-3"
(cd "$out" && DRAVOLIN_OPENED="$out/opened.txt" PATH="$fake:$PATH" DESKTOP_STARTUP_ID="dravolin-share-test" \
   SDL_AUDIODRIVER=dummy SDL_RENDER_VSYNC=0 exec "$dravolin" --assets "$assets" --settings "$settings" --size 320x568 \
   --script "$out/share.txt" 2>"$log") &
game_pid=$!
wait_for 600 test -s "$out/opened.txt" || fail "the share opened nothing"
picture="${settings%/}/Dravolin_Score.jpg"
[ "$(cat "$out/opened.txt")" = "$picture startup=unset" ] || fail "the opener got: $(cat "$out/opened.txt")"
wait_for 50 logged "notice: Share: Saved to $picture" || fail "no notice said where the picture was saved"
sleep 1   # the opener has long ended
zombies="$(ps -o pid=,stat= --ppid "$game_pid" | awk '$2 ~ /^Z/')"
[ -z "$zombies" ] || fail "zombie children of the game after the share: $zombies"
wait_for 100 test -s "$out/share-notice.png" || fail "no screenshot of the share notice"
echo "ok: the share said \"Saved to $picture\" and left no zombie"
echo "PASS: icon, class, startup notification, first click, fullscreen keys, kept place, share notice"
