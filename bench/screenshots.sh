#!/usr/bin/env bash
# screenshots.sh: the level selection and a level-1 match at one and at two pixels a point.
#
# Two headless runs of the same script (dravolin --headless --size 640x1136@1 and @2) take
# a screenshot of the level selection and of level 1 waiting for the player's first move;
# ImageMagick's montage then puts them side by side:
#   OUT/level-selection.png   @1 (640 x 1136) beside @2 (1280 x 2272, shown at half size)
#   OUT/level-1-match.png     the same for the match
#   OUT/detail.png            parts of both (a level card, the match's text and pieces),
#                             pixel for pixel: the @1 picture enlarged twice (what a frame
#                             scaled up looks like) beside the @2 picture as it is drawn
# The single screenshots stay in OUT too (at-1-*.png, at-2-*.png).
# usage: bench/screenshots.sh [BUILD_DIR] [OUT]   (defaults: build/, BUILD_DIR/screenshots)
# Needs ImageMagick (montage, convert).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
out="${2:-$build/screenshots}"
game="$build/dravolin"
for tool in montage convert; do
  command -v "$tool" >/dev/null || { echo "screenshots: $tool (ImageMagick) is missing" >&2; exit 2; }
done
[ -x "$game" ] || { echo "screenshots: no game at $game (build it first)" >&2; exit 2; }
mkdir -p "$out"
out="$(cd "$out" && pwd)"
work="$(mktemp -d /tmp/dravolin-shots-XXXXXX)"
trap 'rm -rf "$work"' EXIT

# The level-1 item sits at design (210, 678) on a 640 x 1136 frame; the match's guide
# blinks for 2 s after the fade, so 4 s later the board waits for the player.
cat >"$work/script.txt" <<'SCRIPT'
frames 30
shot level-selection.png
tap 210 678
wait 4
shot level-1-match.png
quit
SCRIPT

for s in 1 2; do
  mkdir -p "$work/at-$s/settings"
  (cd "$work/at-$s" && "$game" --headless --size "640x1136@$s" --settings "$work/at-$s/settings" \
      --script "$work/script.txt" >"$work/at-$s/log.txt" 2>&1) || {
    echo "screenshots: the run at @$s failed:" >&2
    cat "$work/at-$s/log.txt" >&2
    exit 1
  }
  for shot in level-selection level-1-match; do
    [ -f "$work/at-$s/$shot.png" ] || { echo "screenshots: no $shot.png at @$s" >&2; exit 1; }
    cp "$work/at-$s/$shot.png" "$out/at-$s-$shot.png"
  done
done

for shot in level-selection level-1-match; do
  # Both at the same shown size (the @2 picture halved), so the layouts can be compared.
  montage -label '@1 (%wx%h)' "$out/at-1-$shot.png" \
    -label '@2 (1280x2272, shown at half size)' \( "$out/at-2-$shot.png" -resize 50% \) \
    -tile 2x1 -geometry +8+8 -background "#202020" -fill white -font DejaVu-Sans "$out/$shot.png"
done

# Parts of both pictures, pixel for pixel, 200 x 200 units each: the level-1 card, the
# match's top bar (text and score pieces) and the guide over the first piece. On the left,
# @1 enlarged twice with nearest-neighbour: what a frame drawn at the window's size and
# scaled up gives; on the right, @2 as it is drawn.
parts=("level-selection 110 360" "level-1-match 0 0" "level-1-match 260 0" "level-1-match 80 740")
rows=()
for i in "${!parts[@]}"; do
  read -r shot x y <<<"${parts[$i]}"
  convert "$out/at-1-$shot.png" -crop "200x200+$x+$y" +repage -filter point -resize 200% "$work/up-$i.png"
  convert "$out/at-2-$shot.png" -crop "400x400+$((2 * x))+$((2 * y))" +repage "$work/sharp-$i.png"
  montage -label "@1 scaled up twice ($shot)" "$work/up-$i.png" -label "@2 as drawn ($shot)" "$work/sharp-$i.png" \
    -tile 2x1 -geometry +8+8 -background "#202020" -fill white -font DejaVu-Sans "$work/row-$i.png"
  rows+=("$work/row-$i.png")
done
convert "${rows[@]}" -append "$out/detail.png"

echo "screenshots in $out:"
for f in level-selection level-1-match detail; do
  printf '  %-22s %s\n' "$f.png" "$(identify -format '%wx%h' "$out/$f.png")"
done
