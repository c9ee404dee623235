#!/usr/bin/env bash
# No function is over 80 lines: clang-tidy's readability-function-size (LineThreshold 80,
# counted from the body's opening brace to its closing one, blank lines and comments
# included) over every source of the compile database and the project headers they include.
#
# What is left out, and why:
# - generated code: nothing generated is compiled today; whatever CMake writes lives in the
#   build directory, which the header filter leaves out (only the source folders below are
#   checked);
# - test tables: a test whose body is a table of cases may be longer. It says so at the
#   function with NOLINT(readability-function-size) and the reason; the marks are listed
#   at the end of every run so they stay in sight;
# - sources outside this build: Classes/host/WebSystemOpen.cpp is compiled only by the
#   browser build (web/) and tests/host/JvmSkipped.cpp only where no JDK is installed.
#
# Test bodies (TEST, TEST_F, TEST_P) are checked too: their function begins inside a
# googletest macro, a system header, so clang-tidy reports them only with --system-headers;
# the header filter then still keeps the reports to this tree's files.
#
# First the check is shown to have teeth on tests/build/function_size/Fixture.cpp.
#
#   check_function_size.sh SOURCE_DIR BUILD_DIR CLANG_TIDY JOBS
set -uo pipefail
src=$1 build=$2 tidy=$3 jobs=$4
db="$build/compile_commands.json"
[ -f "$db" ] || { echo "FAIL: no compile database at $db (CMAKE_EXPORT_COMPILE_COMMANDS)"; exit 2; }

# The source folder as a regular expression (a path may hold '.' or '+').
src_re=$(sed 's/[][\.*^$+?(){}|]/\\&/g' <<<"$src")
# The GCC build's flags include warnings clang does not know (-Wshadow=local).
args=(--quiet --system-headers --checks='-*,readability-function-size'
      --config='{CheckOptions: [{key: readability-function-size.LineThreshold, value: 80}]}'
      --warnings-as-errors='readability-function-size'
      --header-filter="^$src_re/(Classes|engine|apps|assets|store|tests|fuzz|bench)/"
      --extra-arg=-Wno-unknown-warning-option)
status=0

fixture="$src/tests/build/function_size/Fixture.cpp"
out=$("$tidy" "${args[@]}" "$fixture" -- -std=c++20 2>&1)
reported=$(grep -F "$fixture:" <<<"$out" | sed -n "s|^[^:]*:\([0-9]*\):[0-9]*: .*function '\([A-Za-z]*\)' exceeds.*|\2:\1|p" | sort -u | paste -sd' ')
expected="TestBody:$(grep -n 'LongBody)' "$fixture" | cut -d: -f1) tooLongFunction:$(grep -n '^int tooLongFunction' "$fixture" | cut -d: -f1)"
if [ "$reported" != "$expected" ]; then
    echo "FAIL: on the fixture the check reported \"$reported\", expected \"$expected\":"
    echo "$out"
    status=1
fi

# Every source of this build, once (a few are compiled into two programs).
mapfile -t files < <(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$db" | grep -F "$src/" | sort -u)
[ "${#files[@]}" -gt 0 ] || { echo "FAIL: no sources of $src in $db"; exit 2; }
report="$build/function-size.log"
printf '%s\0' "${files[@]}" | xargs -0 -n 4 -P "$jobs" "$tidy" "${args[@]}" -p "$build" >"$report" 2>&1
tidy_status=$?
if grep -q 'warning:\|error:' "$report"; then
    echo "FAIL: functions over 80 lines (or sources clang-tidy could not read):"
    grep -A1 'warning:\|error:\|note: [0-9]* lines' "$report" | grep -v '^--$'
    status=1
elif [ "$tidy_status" -ne 0 ]; then
    echo "FAIL: clang-tidy ended with status $tidy_status:"
    tail -n 30 "$report"
    status=1
fi

echo "Marked as test tables:"
grep -rn 'NOLINT(readability-function-size)' "$src/tests" --include='*.cpp' --include='*.h' |
    grep -v '/tests/build/function_size/' || echo "  (none)"
[ "$status" -eq 0 ] && echo "no function over 80 lines in the ${#files[@]} sources and their headers"
exit "$status"
