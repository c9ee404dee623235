#!/usr/bin/env bash
# memory.sh: the windowed game's resident memory beside bare SDL2 windows, in one run.
#
# Under its own Xvfb (built-in fonts only), every program in a window of the same size
# (530 x 942, what the game picks on this 1280 x 1024 screen), read from /proc/PID after
# it has settled:
#   - a bare SDL2 window with an accelerated renderer that only clears;
#   - the same window drawing one textured, blended quad and one coloured triangle a frame:
#     what any program pays to draw pictures with SDL_RenderGeometry (with Mesa's llvmpipe,
#     the shaders it compiles for that live in LLVM's pages);
#   - the game on its level selection, and in a level-1 match waiting for the player.
# Each line gives VmRSS and its main parts (the heap, other anonymous memory, LLVM's pages);
# the last lines give the game's own share beyond the bare windows.
# usage: bench/memory.sh [BUILD_DIR]     (BUILD_DIR: default build/)
# Needs Xvfb, xdotool, a C compiler and SDL2's development files.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
game="$build/dravolin"
for tool in Xvfb xdotool cc pkg-config; do
  command -v "$tool" >/dev/null || { echo "memory: $tool is missing" >&2; exit 2; }
done
[ -x "$game" ] || { echo "memory: no game at $game (build it first)" >&2; exit 2; }

work="$(mktemp -d /tmp/dravolin-memory-XXXXXX)"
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

cat >"$work/bare.c" <<'C'
#include <SDL.h>
#include <string.h>
/* bare [draw]: a window that clears (and with "draw", draws a picture) every frame for ever. */
int main(int argc, char** argv) {
    int draw = argc > 1 && strcmp(argv[1], "draw") == 0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 530, 942,
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : NULL;
    if (!r) return 1;
    static Uint32 px[64 * 64];
    for (int i = 0; i < 64 * 64; ++i) px[i] = 0x80ff8040u;
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 64, 64);
    SDL_UpdateTexture(t, NULL, px, 64 * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    const SDL_Vertex quad[4] = {{{10, 10}, {255, 255, 255, 255}, {0, 0}}, {{300, 10}, {255, 255, 255, 255}, {1, 0}},
                                {{300, 300}, {255, 255, 255, 200}, {1, 1}}, {{10, 300}, {255, 255, 255, 255}, {0, 1}}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_Event e;
    for (int running = 1; running;) {
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) running = 0;
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        if (draw) {
            SDL_RenderGeometry(r, t, quad, 4, idx, 6);
            SDL_RenderGeometry(r, NULL, quad, 3, NULL, 0);
        }
        SDL_RenderPresent(r);
        SDL_Delay(16);
    }
    SDL_Quit();
    return 0;
}
C
# shellcheck disable=SC2046
cc -O2 -o "$work/bare" "$work/bare.c" $(pkg-config --cflags --libs sdl2)

# Only the built-in fonts; a 1280 x 1024 screen, on which the game picks a 530 x 942 window.
xvfb_screen=1280x1024x24 start_xvfb "$work" -fp built-ins || { echo "memory: $xvfb_error" >&2; exit 1; }
display="${DISPLAY#:}"

# measure NAME PID: VmRSS and its parts, in MB.
measure() {
  awk -v name="$1" '
    /^[0-9a-f]+-[0-9a-f]+ / { file = $6 }
    /^Rss:/ { rss += $2; if (file == "[heap]") heap += $2; else if (file == "") anon += $2; else if (file ~ /libLLVM/) llvm += $2 }
    END { printf "%-36s %7.1f MB resident  (heap %5.1f, other anonymous %5.1f, LLVM %5.1f)\n",
                 name, rss / 1024, heap / 1024, anon / 1024, llvm / 1024 }' "/proc/$2/smaps"
  awk '/^[0-9a-f]+-[0-9a-f]+ / { file = $6 } /^Rss:/ { rss += $2; if (file ~ /libLLVM/) llvm += $2 }
       END { print rss, llvm }' "/proc/$2/smaps" >"$work/kb-$3"
}
alive() { kill -0 "$1" 2>/dev/null || { echo "memory: $2 ended early" >&2; cat "$work"/*.log >&2; exit 1; }; }

echo "Xvfb -fp built-ins, display :$display, windows of 530 x 942"
for mode in clear draw; do
  "$work/bare" "$mode" >"$work/bare-$mode.log" 2>&1 &
  p=$!
  pids+=("$p")
  sleep 3
  alive "$p" "the bare window ($mode)"
  if [ "$mode" = clear ]; then measure "bare SDL2 window, clearing" "$p" clear; else measure "bare SDL2 window, drawing a picture" "$p" draw; fi
  kill "$p"
done

mkdir -p "$work/settings"
"$game" --settings "$work/settings" >"$work/game.log" 2>&1 &
gamepid=$!
pids+=("$gamepid")
sleep 4
alive "$gamepid" "the game"
measure "game: level selection" "$gamepid" levels

# The level-1 item (see bench/idle_cpu.sh): design (210, visible height / 2 + 110).
window="$(find_window 20 --name '^Dravolin$')" || { echo "memory: no game window appeared" >&2; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"
x=$(echo "$X + 210 * $WIDTH / 640" | bc)
y=$(echo "$Y + $HEIGHT / 2 - 110 * $WIDTH / 640" | bc)
xdotool mousemove "$x" "$y" mousedown 1
sleep 0.1
xdotool mouseup 1
sleep 4
alive "$gamepid" "the game"
grep -q "hideAd\|showFullAd" "$work/game.log" || echo "memory: (no match start seen in the game's log)" >&2
measure "game: level-1 match, player to move" "$gamepid" match

# The game's own share: what it takes beyond each bare window, and beyond the drawing one
# without LLVM's pages (Mesa's llvmpipe compiles the shaders of what is drawn with LLVM;
# the pages it touches vary by a few MB from run to run and are the renderer's, not the game's).
read -r clear_kb _ <"$work/kb-clear"
read -r draw_kb draw_llvm <"$work/kb-draw"
for what in levels match; do
  read -r kb llvm <"$work/kb-$what"
  awk -v w="$what" -v kb="$kb" -v llvm="$llvm" -v c="$clear_kb" -v d="$draw_kb" -v dl="$draw_llvm" 'BEGIN {
    printf "game'"'"'s own share, %-6s %5.1f MB beyond the clearing window, %5.1f MB beyond the drawing one (%4.1f MB without LLVM)\n",
           w ":", (kb - c) / 1024, (kb - d) / 1024, ((kb - llvm) - (d - dl)) / 1024 }'
done
