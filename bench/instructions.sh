#!/usr/bin/env bash
# instructions.sh: instructions per benchmark iteration of engine_bench and game_bench,
# counted by valgrind's callgrind, for comparing two builds without the noise of a shared
# machine's clock.
#
# Each benchmark runs alone under callgrind. What one iteration does is the sum of a few
# calls made from the benchmark's loop (below); for each, the call edge with the most calls
# is the loop's (the setup calls it a few times at most), and its inclusive instruction
# count divided by its calls is the figure.
# usage: bench/instructions.sh [BUILD_DIR...]   (default: build/); several builds side by side
# Needs valgrind and python3.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
[ $# -gt 0 ] || set -- "$root/build"
for tool in valgrind python3; do
  command -v "$tool" >/dev/null || { echo "instructions: $tool is missing" >&2; exit 2; }
done
work="$(mktemp -d /tmp/dravolin-instructions-XXXXXX)"
trap 'rm -rf "$work"' EXIT

# benchmark binary | benchmark | the functions one iteration calls from its loop
cases=(
  "engine_bench|BM_FrameUpdateAndDrawListBuild|dv::Director::step(float)"
  "engine_bench|BM_HeadlessFrame|dv::Director::step(float)"
  "engine_bench|BM_HeadlessFrameWithPixels|dv::Director::step(float) dv::Renderer::rasterizeMainFrame"
  "game_bench|BM_Level4MatchFrame|dv::Runtime::frames(int)"
  "game_bench|BM_Level4MatchFramePixels|dv::Runtime::frames(int) dv::Renderer::rasterizeMainFrame"
  "game_bench|BM_StartToFirstFrame|testsupport::startHeadlessGame AppDelegate::applicationDidFinishLaunching() dv::Runtime::frames(int)"
)

per_call() {   # per_call OUTFILE FUNCTION...: the summed inclusive instructions per call
  python3 - "$@" <<'PY'
import re, sys
out, targets = sys.argv[1], sys.argv[2:]
best = {}   # target -> (calls, inclusive Ir) of its busiest call edge
calls = None
for line in open(out, encoding="utf-8", errors="replace"):
    if line.startswith("cfn="):
        callee = line[4:].strip()
        callee = re.sub(r"^\(\d+\) ?", "", callee)
    elif line.startswith("calls="):
        calls = int(line.split()[0][6:])
    elif calls is not None:   # the line after calls= holds the call's inclusive cost
        ir = int(line.split()[1])
        for t in targets:
            if callee == t or (not t.endswith(")") and callee.startswith(t + "(")):
                key = (t, callee)
                c, i = best.get(key, (0, 0))
                if calls > c:
                    best[key] = (calls, ir)
        calls = None
total = 0.0
for t in targets:
    found = [v for (tt, _), v in best.items() if tt == t]
    if not found:
        sys.exit("no calls of %s" % t)
    c, i = max(found)
    total += i / c
print("%.0f" % total)
PY
}

printf '%-34s' "instructions per iteration"
for b in "$@"; do printf ' %16s' "$(basename "$(cd "$b/.." && pwd)")/$(basename "$b")"; done
echo
for c in "${cases[@]}"; do
  IFS='|' read -r bin bench funcs <<<"$c"
  printf '%-34s' "$bench"
  for b in "$@"; do
    exe="$b/bench/$bin"
    [ -x "$exe" ] || { echo "instructions: no $exe (build with DRAVOLIN_BENCH=ON)" >&2; exit 2; }
    out="$work/$bin-$bench-$(echo "$b" | md5sum | cut -c1-8).out"
    valgrind --tool=callgrind --compress-strings=no --compress-pos=no --callgrind-out-file="$out" \
      "$exe" --benchmark_filter="^$bench(/|\$)" --benchmark_min_time=0.2 --benchmark_repetitions=1 \
      >"$work/log" 2>&1 || { echo "instructions: $bin $bench failed:" >&2; tail -n 20 "$work/log" >&2; exit 1; }
    # shellcheck disable=SC2086
    printf ' %16s' "$(per_call "$out" $funcs)"
  done
  echo
done
