#!/usr/bin/env bash
# The committed whole-game scripts are what the generator writes today: a change of the
# game that moves a tap or a frame shows here as a diff, not as a silent drift.
#
#   check_committed_scripts.sh GENERATOR ASSET_DIR OUT_DIR COMMITTED_DIR
# To bring the committed scripts up to date, copy OUT_DIR/run*.txt into COMMITTED_DIR.
set -euo pipefail
gen=$1 assets=$2 out=$3 committed=$4
rm -rf "$out"
mkdir -p "$out"
"$gen" "$assets" "$out" >/dev/null
status=0
for run in run1 run2 run3; do
    if ! diff -u "$committed/$run.txt" "$out/$run.txt"; then
        echo "FAIL: $committed/$run.txt differs from what the generator writes ($out/$run.txt)"
        status=1
    fi
done
[ "$status" -eq 0 ] && echo "the committed scripts are the generator's"
exit "$status"
