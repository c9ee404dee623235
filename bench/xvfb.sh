# xvfb.sh: sourced by the window benchmarks. start_xvfb NAME starts an X server of its own
# with only its built-in fonts (1280 x 1024, no TCP), records its pid in the caller's pids
# array, and exports DISPLAY; NAME prefixes the error when it does not start. The server's
# log goes to $work/xvfb.log, so the caller's $work must exist.
start_xvfb() {
  local name="$1" display=""
  exec 3<> <(:)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -fp built-ins -nolisten tcp >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do
    read -r -t 0.1 display <&3 || true
    [ -n "$display" ] && break
  done
  [ -n "$display" ] || { echo "$name: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
  export DISPLAY=":$display"
  unset WAYLAND_DISPLAY
}
