# shellcheck shell=bash disable=SC2034
# xvfb.sh: sourced by the tests and the benchmarks that run the game in a real window, each on
# an X server of its own.
#
#   skip_without_xvfb               exits 77 (skipped) when Xvfb is not installed
#   wait_for TENTHS COMMAND...      runs COMMAND every tenth of a second until it succeeds, at
#                                   most TENTHS times; returns 0 as soon as it does, 1 when it
#                                   never did (COMMAND's output is not hidden)
#   start_xvfb OUT [OPTION...]      starts Xvfb (no TCP, the OPTIONs added, e.g. -fp built-ins;
#                                   its screen $xvfb_screen, 720x1280x24 when unset) on a display
#                                   it picks itself (-displayfd: no guessing, no race), its number
#                                   in OUT/display and its log in OUT/xvfb.log; sets xvfb_pid,
#                                   exports DISPLAY and unsets WAYLAND_DISPLAY (the programs then
#                                   open their windows on this server, whatever the caller's
#                                   desktop)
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
#   wait_for 50 grep -qx "user win" "$log" || fail "the match was not won"
#   xvfb_screen=1280x1024x24 start_xvfb "$work" -fp built-ins   # another screen (the benchmarks)

skip_without_xvfb() {
  if ! command -v Xvfb >/dev/null; then
    echo "SKIPPED: Xvfb is not installed (scripts/setup installs it from scripts/packages/desktop-test.txt)"
    exit 77
  fi
}

wait_for() {
  local tenths="$1" i
  shift
  for ((i = 0; i < tenths; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

start_xvfb() {
  local out="$1"
  shift
  rm -f "$out/display"
  Xvfb -displayfd 3 "$@" -screen 0 "${xvfb_screen:-720x1280x24}" -nolisten tcp 3>"$out/display" 2>"$out/xvfb.log" &
  xvfb_pid=$!
  if ! wait_for 100 test -s "$out/display"; then
    xvfb_error="Xvfb did not start: $(cat "$out/xvfb.log")"
    return 1
  fi
  DISPLAY=":$(tr -d '[:space:]' <"$out/display")"
  export DISPLAY
  unset WAYLAND_DISPLAY
}

_wm_manages_the_screen() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

start_window_manager() {
  local out="$1"
  openbox --sm-disable >"$out/openbox.log" 2>&1 &
  wm_pid=$!
  if ! wait_for 100 _wm_manages_the_screen; then
    xvfb_error="openbox did not start: $(cat "$out/openbox.log")"
    return 1
  fi
}

# One search a try: a search dies of BadWindow when a window it looks at goes away under it
# (SDL makes and drops windows while it starts), so `xdotool search --sync` can give up at
# once with nothing found; a failed try here is tried again until the time is up.
_visible_window() {
  _xvfb_window="$(xdotool search --onlyvisible "$@" 2>/dev/null | head -n1)"
  [ -n "$_xvfb_window" ]
}

find_window() {
  local seconds="$1"
  shift
  wait_for $((seconds * 10)) _visible_window "$@" && echo "$_xvfb_window"
}
