# shellcheck shell=bash disable=SC2034
# xvfb.sh: sourced by the tests that run the game in a real window, each on an X server of its
# own.
#
#   skip_without_xvfb               exits 77 (skipped) when Xvfb is not installed
#   start_xvfb OUT [OPTION...]      starts Xvfb (720x1280x24, no TCP, the OPTIONs added, e.g.
#                                   -fp built-ins) on a display it picks itself (-displayfd: no
#                                   guessing, no race), its number in OUT/display and its log in
#                                   OUT/xvfb.log; sets xvfb_pid and exports DISPLAY
#   start_window_manager OUT        starts openbox on $DISPLAY (its log in OUT/openbox.log) and
#                                   waits until it manages the screen; sets wm_pid
#   find_window SECONDS MATCH...    prints the first visible window that xdotool's search
#                                   MATCH (e.g. --name '^Dravolin$') finds, waiting up to
#                                   SECONDS for one; returns 1 when none came
#
# The start functions wait up to 10 s; when the server or the window manager does not come
# up they return 1 with the reason (and the program's log) in xvfb_error, for the caller's
# failure. The caller's cleanup kills $xvfb_pid and $wm_pid.
#
#   source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
#   skip_without_xvfb
#   start_xvfb "$out" -fp built-ins || fail "$xvfb_error"
#   win="$(find_window 20 --name '^Dravolin$')" || fail "no game window appeared"

skip_without_xvfb() {
  if ! command -v Xvfb >/dev/null; then
    echo "SKIPPED: Xvfb is not installed (scripts/setup installs it from scripts/packages/desktop-test.txt)"
    exit 77
  fi
}

# _xvfb_wait CONDITION...: runs the condition every tenth of a second, for up to 10 s.
_xvfb_wait() {
  local i
  for ((i = 0; i < 100; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

start_xvfb() {
  local out="$1"
  shift
  rm -f "$out/display"
  Xvfb -displayfd 3 "$@" -screen 0 720x1280x24 -nolisten tcp 3>"$out/display" 2>"$out/xvfb.log" &
  xvfb_pid=$!
  if ! _xvfb_wait test -s "$out/display"; then
    xvfb_error="Xvfb did not start: $(cat "$out/xvfb.log")"
    return 1
  fi
  DISPLAY=":$(tr -d '[:space:]' <"$out/display")"
  export DISPLAY
}

_wm_manages_the_screen() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

start_window_manager() {
  local out="$1"
  openbox --sm-disable >"$out/openbox.log" 2>&1 &
  wm_pid=$!
  if ! _xvfb_wait _wm_manages_the_screen; then
    xvfb_error="openbox did not start: $(cat "$out/openbox.log")"
    return 1
  fi
}

# One search a try: a search dies of BadWindow when a window it looks at goes away under it
# (SDL makes and drops windows while it starts), so `xdotool search --sync` can give up at
# once with nothing found; a failed try here is tried again until the time is up.
find_window() {
  local seconds="$1" found="" i
  shift
  for ((i = 0; i < seconds * 10; i++)); do
    found="$(xdotool search --onlyvisible "$@" 2>/dev/null | head -n1)"
    if [ -n "$found" ]; then
      echo "$found"
      return 0
    fi
    sleep 0.1
  done
  return 1
}
