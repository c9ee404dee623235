#!/usr/bin/env bash
# idle_cpu.sh: what the windowed game costs at rest, beside a bare SDL2 window.
#
# Runs everything under its own Xvfb started with only its built-in fonts, and samples
# each program's CPU time (user + system, from /proc/PID/stat) over SECONDS (default 5)
# and its resident memory (VmRSS):
#   - a bare SDL2 window with an accelerated renderer that presents once and then waits
#     for events (a tiny C program this script compiles);
#   - the game on its level selection;
#   - the game in a level-1 match waiting for the player (reached with a click of
#     xdotool on the level-1 item).
# usage: bench/idle_cpu.sh [BUILD_DIR] [SECONDS]     (BUILD_DIR: default build/)
# With IDLE_CPU_SHOTS=DIR (and ImageMagick's import), screenshots of the screen after each
# game sample go there, to see that the match was reached.
# Needs Xvfb, xdotool, a C compiler and SDL2's development files.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
seconds="${2:-5}"
game="$build/dravolin"
for tool in Xvfb xdotool cc pkg-config; do
  command -v "$tool" >/dev/null || { echo "idle_cpu: $tool is missing" >&2; exit 2; }
done
[ -x "$game" ] || { echo "idle_cpu: no game at $game (build it first)" >&2; exit 2; }

work="$(mktemp -d /tmp/dravolin-idle-XXXXXX)"
pids=()
xvfb_pid=""
cleanup() {
  for p in "${pids[@]}" "$xvfb_pid"; do [ -z "$p" ] || kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source=tests/support/xvfb.sh
source "$root/tests/support/xvfb.sh"

# --- the bare window -----------------------------------------------------------------------
cat >"$work/bare.c" <<'C'
#include <SDL.h>
int main(void) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 530, 942,
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : NULL;
    if (!r) return 1;
    SDL_Event e;
    for (int running = 1; running;) {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        SDL_RenderPresent(r);
        if (SDL_WaitEvent(&e) && e.type == SDL_QUIT) running = 0;
    }
    SDL_Quit();
    return 0;
}
C
# shellcheck disable=SC2046
cc -O2 -o "$work/bare" "$work/bare.c" $(pkg-config --cflags --libs sdl2)

# --- the X server --------------------------------------------------------------------------
# Only the built-in fonts; a 1280 x 1024 screen, on which the game picks a 530 x 942 window.
xvfb_screen=1280x1024x24 start_xvfb "$work" -fp built-ins || { echo "idle_cpu: $xvfb_error" >&2; exit 1; }
display="${DISPLAY#:}"

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_mb() { awk '/VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }
hz="$(getconf CLK_TCK)"
# sample NAME PID: CPU % of one core over $seconds, and resident memory at the end.
sample() {
  local t0 t1
  t0="$(ticks "$2")"
  sleep "$seconds"
  t1="$(ticks "$2")"
  printf '%-34s %6.2f %% of a core   %7s MB resident\n' "$1" \
    "$(echo "($t1 - $t0) * 100 / $hz / $seconds" | bc -l)" "$(rss_mb "$2")"
}
shot() {
  if [ -n "${IDLE_CPU_SHOTS:-}" ] && command -v import >/dev/null; then
    mkdir -p "$IDLE_CPU_SHOTS" && import -window root "$IDLE_CPU_SHOTS/$1.png"
  fi
}
alive() { kill -0 "$1" 2>/dev/null || { echo "idle_cpu: $2 ended early" >&2; cat "$work"/*.log >&2; exit 1; }; }

echo "Xvfb -fp built-ins, display :$display, ${seconds} s samples"
"$work/bare" >"$work/bare.log" 2>&1 &
bare=$!
pids+=("$bare")
sleep 2
alive "$bare" "the bare window"
sample "bare SDL2 window" "$bare"
kill "$bare"

mkdir -p "$work/settings"
"$game" --settings "$work/settings" >"$work/game.log" 2>&1 &
gamepid=$!
pids+=("$gamepid")
sleep 3
alive "$gamepid" "the game"
sample "game: level selection" "$gamepid"
shot level-selection

# The level-1 item: design (320 - 110, visible height / 2 + 110); the window shows the
# design width across its whole width (fixed-width policy, a window of the design's aspect).
window="$(find_window 20 --name '^Dravolin$')" || { echo "idle_cpu: no game window appeared" >&2; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"
x=$(echo "$X + 210 * $WIDTH / 640" | bc)
y=$(echo "$Y + $HEIGHT / 2 - 110 * $WIDTH / 640" | bc)
xdotool mousemove "$x" "$y" mousedown 1
sleep 0.1
xdotool mouseup 1
sleep 4   # the fade in (0.5 s) and the guide's blinks (2 s) end
alive "$gamepid" "the game"
grep -q "hideAd\|showFullAd" "$work/game.log" || echo "idle_cpu: (no match start seen in the game's log)" >&2
sample "game: level-1 match, player to move" "$gamepid"
shot level-1-match
