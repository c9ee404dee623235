#!/usr/bin/env bash
# The resume kill test: a match of the app killed (SIGKILL) at random moments, restarted on
# the same data directory and finished, ends exactly like the same match played through.
#
#   resume_kill.sh DRAVOLIN RESUME_KILL_PLAN ASSET_DIR OUT LEVEL KILLS [window]
#
# The plan of a match of LEVEL comes from resume_kill_plan (OUT/plan: full.txt, from-N.txt,
# state-N.txt, template/). The
# reference is full.txt played through once. Each of KILLS trials starts full.txt on a copy
# of the template and kills it a random time (at most about a turn) after its first saved
# turn, so that every trial resumes at least once; then,
# while the run is killed before its end: the saved match must be exactly one of the states
# the reference went through after a settled turn (state-N.txt), and the run restarts with
# from-(N+1).txt (with full.txt when nothing is saved yet), killed again at a random time
# within the reference's duration. A run that
# gets to its end must show the reference's end screen (end.png: the board, the scores and
# the result) and the reference's next match (replay.png: a level-1 opening drawn from the
# restored random generator), byte for byte. A run killed after the match had ended (its log
# holds the result) must have had the reference's result.
# With "window" every run is a real window under Xvfb (skipped, 77, without Xvfb).
# With RESUME_EVERY_STATE=1, before the trials, the run is resumed once from each turn's data
# directory as the match played through left it (data-N: a kill right after turn N settled),
# and each must end like the reference: every turn, not only those random kills hit.
set -u
fail() { echo "FAIL: $*"; exit 1; }
app="$1" planner="$2" assets="$3" out="$4" level="$5" kills="$6" mode="${7:-headless}"
# shellcheck source=tests/support/xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../support/xvfb.sh"

rm -rf "$out"
mkdir -p "$out"
plan="$out/plan"
"$planner" "$assets" "$plan" "$level" || fail "resume_kill_plan failed"
xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; wait 2>/dev/null; }
trap cleanup EXIT

args=(--headless)
if [ "$mode" = window ]; then
  skip_without_xvfb
  start_xvfb "$out" -fp built-ins || fail "$xvfb_error"
  export SDL_AUDIODRIVER=dummy
  args=(--size 450x800)
fi

# run DIR SCRIPT LOG: the app on data directory DIR, in the directory DIR/.. (shots land there)
start_run() {
  (cd "$1/.." && exec "$app" "${args[@]}" --script "$2" --settings "$1" --assets "$assets" >"$3" 2>&1) &
  run_pid=$!
}
# A failed trial's data directory, log and screenshots stay in OUT/failed-trial, with the
# scripts it ran and where each run was killed.
keep_trial() {
  rm -rf "$out/failed-trial"
  cp -r "$dir" "$out/failed-trial"
  echo "$history" >"$out/failed-trial/history"
  echo "$history"
}
result_of() { grep -xE 'user win|ai win|user draw' "$1" | tail -n1; }
# holds_a_match FILE: FILE is a saved match in progress (not the "none" of no match).
holds_a_match() { [ -f "$1" ] && ! sed '1d;$d' "$1" | cmp -s - <(echo none); }

# The reference, played through.
mkdir -p "$out/ref"
cp -r "$plan/template" "$out/ref/data"
t0=$(date +%s%N)
start_run "$out/ref/data" "$plan/full.txt" "$out/ref/log"
wait "$run_pid" || fail "the reference run failed: $(tail -n 5 "$out/ref/log")"
ms=$((($(date +%s%N) - t0) / 1000000))
ref_result=$(result_of "$out/ref/log")
[ -n "$ref_result" ] || fail "the reference match has no result"
[ -f "$out/ref/end.png" ] && [ -f "$out/ref/replay.png" ] || fail "the reference took no screenshots"
turns=$(cat "$plan/turns")
echo "reference: $ref_result in $ms ms ($turns turns)"

if [ "${RESUME_EVERY_STATE:-0}" = 1 ]; then
  every=0
  for ((n = 0; n < turns; n++)); do
    holds_a_match "$plan/data-$n/match.txt" || continue
    dir="$out/trial"
    rm -rf "$dir"
    mkdir -p "$dir"
    cp -r "$plan/data-$n" "$dir/data"
    history="resumed once after turn $n: from-$((n + 1)).txt"
    start_run "$dir/data" "$plan/from-$((n + 1)).txt" "$dir/log"
    wait "$run_pid" || fail "resumed after turn $n, the run failed: $(tail -n 5 "$dir/log")"
    [ "$(result_of "$dir/log")" = "$ref_result" ] || fail "resumed after turn $n: \"$(result_of "$dir/log")\", the reference had \"$ref_result\""
    cmp -s "$dir/end.png" "$out/ref/end.png" || { keep_trial; fail "resumed after turn $n: the end screen differs (failed-trial/)"; }
    cmp -s "$dir/replay.png" "$out/ref/replay.png" || { keep_trial; fail "resumed after turn $n: the replayed match differs (failed-trial/)"; }
    every=$((every + 1))
  done
  echo "every turn: $every runs resumed once after it, each ending like the reference"
fi

resumes=0 ended_killed=0
for trial in $(seq "$kills"); do
  dir="$out/trial"
  rm -rf "$dir"
  mkdir -p "$dir"
  cp -r "$plan/template" "$dir/data"
  script="$plan/full.txt"
  history="trial $trial:"
  for round in $(seq 200); do
    history="$history ${script##*/}"
    start_run "$dir/data" "$script" "$dir/log"
    delay=$((RANDOM * 32768 + RANDOM))
    if [ "$round" -eq 1 ]; then
      # The first kill of a trial falls inside the match, whatever the machine's load: it
      # waits for the first saved turn, then at most about one turn more.
      while kill -0 "$run_pid" 2>/dev/null && ! holds_a_match "$dir/data/match.txt"; do sleep 0.005; done
      delay=$((delay % (ms / turns + 1)))
    else
      delay=$((delay % (ms + ms / 10 + 1)))
    fi
    sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
    kill -KILL "$run_pid" 2>/dev/null
    wait "$run_pid" 2>/dev/null && status=0 || status=$?
    [ "$status" -eq 0 ] && break  # it got to its end before the kill
    [ "$status" -eq 137 ] || fail "trial $trial: the run failed ($status): $(tail -n 5 "$dir/log")"
    result=$(result_of "$dir/log")
    if [ -n "$result" ]; then
      [ "$result" = "$ref_result" ] || fail "trial $trial: killed after \"$result\", the reference had \"$ref_result\""
      ended_killed=$((ended_killed + 1))
      script=""
      break
    fi
    saved="$dir/data/match.txt"
    if holds_a_match "$saved"; then
      found=""
      for state in "$plan"/state-*.txt; do
        if sed '1d;$d' "$saved" | cmp -s - "$state"; then found="$state"; break; fi
      done
      [ -n "$found" ] || { cp "$saved" "$out/unmatched-match.txt"; fail "trial $trial: the saved match is no state of the match played through (kept in $out/unmatched-match.txt)"; }
      n=${found##*/state-}
      n=${n%.txt}
      script="$plan/from-$((n + 1)).txt"
      resumes=$((resumes + 1))
    elif [ "$script" != "$plan/full.txt" ]; then
      fail "trial $trial: the saved match was lost (killed while resuming with $script)"
    fi
    history="$history (killed after ${delay} ms)"
    rm -f "$dir/end.png" "$dir/replay.png"
  done
  [ -z "$script" ] && continue
  result=$(result_of "$dir/log")
  [ "$result" = "$ref_result" ] || fail "trial $trial: \"$result\", the reference had \"$ref_result\""
  cmp -s "$dir/end.png" "$out/ref/end.png" || { keep_trial; fail "trial $trial: the end screen differs (failed-trial/)"; }
  cmp -s "$dir/replay.png" "$out/ref/replay.png" || { keep_trial; fail "trial $trial: the replayed match differs (failed-trial/)"; }
done
echo "PASS: $kills trials, $resumes resumes from a saved match, $ended_killed killed after the end"
[ "$resumes" -gt 0 ] || fail "no kill fell inside the match: nothing was resumed"
