#!/usr/bin/env bash
# What `ctest -N` lists reads as documentation: every test is AREA.Suite.Case (a value-
# parameterised one AREA.Prefix/Suite.Case/Name), the name has no spaces or byte dumps and
# no bare index where its parameter's name belongs (a suite without a name generator shows
# /0, /1, ...), and each test carries exactly the label of its area.
#
#   check_test_names.sh CTEST BUILD_DIR
set -uo pipefail
ctest=$1 build=$2
cd "$build" || exit 2
areas="app assets build cli engine fuzz game host package rules store"
listed=$("$ctest" -N 2>&1) || { echo "FAIL: ctest -N failed:"; echo "$listed"; exit 2; }
names=$(sed -n 's/^ *Test *#[0-9]*: //p' <<<"$listed")
[ -n "$names" ] || { echo "FAIL: ctest -N lists no test"; exit 2; }
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

area_re="($(tr ' ' '|' <<<"$areas"))"
word='[A-Za-z][A-Za-z0-9_]*'
param='[A-Za-z0-9_]*[A-Za-z_][A-Za-z0-9_]*'   # not digits alone
while IFS= read -r name; do
    grep -qE "^$area_re\.($word/)?$word(\.$word(/$param)?)?$" <<<"$name" || fail "unreadable or unprefixed name: $name"
done <<<"$names"

# Each area's label holds exactly its prefixed tests; no test is without a label.
for area in $areas; do
    labelled=$("$ctest" -N -L "^$area\$" | sed -n 's/^ *Test *#[0-9]*: //p' | sort)
    prefixed=$(grep "^$area\." <<<"$names" | sort)
    [ "$labelled" = "$prefixed" ] || fail "label $area and prefix $area. differ: $(diff <(echo "$labelled") <(echo "$prefixed") | grep '^[<>]' | head -n 5 | tr '\n' ' ')"
done
unlabelled=$("$ctest" -N -LE '.' | sed -n 's/^ *Test *#[0-9]*: //p')
[ -z "$unlabelled" ] || fail "tests without a label: $unlabelled"
[ "$failures" -eq 0 ] && echo "every test name is AREA.Suite.Case, readable, and labelled with its area"
exit $((failures > 0))
