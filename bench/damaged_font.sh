#!/usr/bin/env bash
# damaged_font.sh: what the damaged 1,508-byte TrueType font (fuzz/crashers/ttf/) costs a whole
# headless run as the text buttons' font "Marker Felt.ttf", beside the same run on the
# generated assets. Once its glyphs asked FreeType for bitmaps of up to 34,079 x 59,770
# pixels (seconds and gigabytes a label); the face is now refused before any glyph over
# 4 x the size asked is rendered. Each run plays tests/game/scripts/generated/run1.txt
# RUNS times (default 5); the lines give the median CPU time (user + system: steadier than
# the wall time on a shared machine), the median wall time and the largest resident size of
# each kind, then what the damaged font costs beyond the normal run in CPU time and memory,
# against the bounds of 50 ms and 64 MB.
# usage: bench/damaged_font.sh [BUILD_DIR] [RUNS]     (BUILD_DIR: default build/)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
runs="${2:-5}"
game="$build/dravolin"
font="$root/fuzz/crashers/ttf/ttf_1508_bytes.ttf"
[ -x "$game" ] || { echo "damaged_font: no game at $game (build it first)" >&2; exit 2; }
[ -d "$build/assets" ] || { echo "damaged_font: no generated assets in $build/assets" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "damaged_font: /usr/bin/time is missing (Debian package time)" >&2; exit 2; }

work="$(mktemp -d /tmp/dravolin-damaged-font-XXXXXX)"
trap 'rm -rf "$work"' EXIT
cp -r "$build/assets" "$work/normal"
cp -r "$build/assets" "$work/damaged"
cp "$font" "$work/damaged/Marker Felt.ttf"

# One run: "CPU_SECONDS WALL_SECONDS KB".
measure() {
  rm -rf "$work/settings"
  /usr/bin/time -f "%U %S %e %M" -o "$work/time" "$game" --headless --script "$root/tests/game/scripts/generated/run1.txt" \
    --settings "$work/settings" --assets "$work/$1" >"$work/$1.log" 2>&1
  awk '{printf "%.3f %s %s\n", $1 + $2, $3, $4}' "$work/time"
}
median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

declare -A cpu wall kb
for kind in normal damaged; do
  : >"$work/$kind.times"
  for _ in $(seq "$runs"); do measure "$kind" >>"$work/$kind.times"; done
  cpu[$kind]=$(cut -d' ' -f1 "$work/$kind.times" | median)
  wall[$kind]=$(cut -d' ' -f2 "$work/$kind.times" | median)
  kb[$kind]=$(cut -d' ' -f3 "$work/$kind.times" | sort -n | tail -1)
  printf '%-8s median CPU %6.3f s, wall %6.3f s   max RSS %7d KB   (%d runs)\n' "$kind" "${cpu[$kind]}" \
    "${wall[$kind]}" "${kb[$kind]}" "$runs"
done
grep -h "Marker Felt" "$work/damaged.log" | head -3
ms=$(awk -v a="${cpu[damaged]}" -v b="${cpu[normal]}" 'BEGIN {printf "%.0f", (a - b) * 1000}')
mb=$(awk -v a="${kb[damaged]}" -v b="${kb[normal]}" 'BEGIN {printf "%.1f", (a - b) / 1024}')
verdict=$(awk -v ms="$ms" -v mb="$mb" 'BEGIN {print (ms < 50 && mb < 64) ? "within" : "OVER"}')
echo "damaged font beyond the normal run: ${ms} ms of CPU, ${mb} MB ($verdict the bounds of 50 ms and 64 MB)"
