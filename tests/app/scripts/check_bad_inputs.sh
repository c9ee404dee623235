#!/usr/bin/env bash
# Bad command lines and files of the dravolin app: each refused with a clear message and
# its status, none blocking (every run has a time limit), and the data-directory lock.
#
#   check_bad_inputs.sh DRAVOLIN ASSET_DIR OUT_DIR
set -uo pipefail
app=$1 assets=$2 out=$3
rm -rf "$out"
mkdir -p "$out"
cd "$out" || exit 1
# SDL's video start-up keeps a few allocations of system libraries (see run_window.cmake).
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
unset DISPLAY WAYLAND_DISPLAY

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# expect STATUS TEXT ARGS...: dravolin ARGS ends with STATUS within 20 s, TEXT on stderr.
expect() {
    local want=$1 text=$2
    shift 2
    local status=0
    timeout 20 "$app" "$@" >stdout.txt 2>stderr.txt || status=$?
    if [ "$status" -ne "$want" ]; then
        fail "dravolin $* -> status $status, expected $want"
        head -c 600 stderr.txt
    elif ! grep -qF -- "$text" stderr.txt; then
        fail "dravolin $* -> no \"$text\" on stderr"
        head -c 600 stderr.txt
    fi
}

printf 'frames 2\n' >ok.txt
mkdir -p empty-assets script-dir
mkfifo script.fifo
head -c 5000 /dev/zero | tr '\0' 'x' >long-line.txt
run=(--headless --settings "$out/settings" --assets "$assets")

expect 2 "--assets $out/missing: no such directory" --headless --assets "$out/missing" --script ok.txt
expect 2 "not a directory" --headless --assets ok.txt --script ok.txt
expect 2 "holds none of the game's assets (missing: Marker Felt.ttf," --headless --assets empty-assets --script ok.txt
expect 2 "is a directory, not a regular file" "${run[@]}" --script script-dir
expect 2 "is a device, not a regular file" "${run[@]}" --script /dev/zero
expect 2 "is a FIFO, not a regular file" "${run[@]}" --script script.fifo
expect 2 "long-line.txt:1: line longer than 4096 bytes" "${run[@]}" --script long-line.txt
expect 2 "--settings is not a directory" --headless --settings ok.txt --assets "$assets" --script ok.txt

# The command line itself: the real cause of an unusable folder, a value that is an option,
# an option given twice, and an argument shown escaped.
ln -s loop-b loop-a
ln -s loop-a loop-b
expect 2 "--assets loop-a: cannot be used (Too many levels of symbolic links)" --headless --assets loop-a --script ok.txt
expect 2 "--settings cannot be used (Too many levels of symbolic links): loop-a/data" \
    --headless --settings loop-a/data --assets "$assets" --script ok.txt
expect 2 "--settings needs a directory, not something that looks like an option: --headless" --settings --headless
[ ! -e ./--headless ] || fail "--settings --headless made a folder named --headless"
expect 2 "--script needs a file, not something that looks like an option: -x" "${run[@]}" --script -x
expect 2 "an option may be given only once: --settings" "${run[@]}" --settings "$out/other" --script ok.txt
expect 2 "an option may be given only once: --headless" "${run[@]}" --headless --script ok.txt
expect 2 "unknown option: --\x1b[31m\x01$(printf 'x%.0s' {1..32})... (508 bytes)" --$'\e[31m\x01'"$(printf 'x%.0s' {1..500})"

# A screenshot onto a FIFO leaves it as it is and fails the run.
mkfifo shot.fifo
printf 'frames 2\nshot shot.fifo\n' >shot-fifo.txt
expect 1 "\"shot.fifo\" is a FIFO, not a regular file" "${run[@]}" --script shot-fifo.txt
[ -p shot.fifo ] || fail "the screenshot replaced the FIFO"

# A FIFO in place of the settings file: read as damaged (one log line), never waited on.
mkdir -p fifo-settings
mkfifo fifo-settings/UserDefault.dat
expect 0 "is a FIFO" --headless --settings "$out/fifo-settings" --assets "$assets" --script ok.txt

# The data-directory lock: a window owns it, headless runs share it.
mkdir -p shared
lock="$out/shared/dravolin.lock"
status=0
flock -x "$lock" timeout 20 "$app" --settings "$out/shared" --assets "$assets" --script ok.txt \
    >/dev/null 2>stderr.txt || status=$?
[ "$status" -eq 1 ] && grep -qF "is in use by another Dravolin game" stderr.txt ||
    fail "a second window on an owned directory: status $status, $(head -c 300 stderr.txt)"
status=0
flock -x "$lock" timeout 20 "$app" --headless --settings "$out/shared" --assets "$assets" --script ok.txt \
    >/dev/null 2>stderr.txt || status=$?
[ "$status" -eq 1 ] || fail "a headless run beside a window: status $status"
status=0
flock -s "$lock" timeout 20 "$app" --headless --settings "$out/shared" --assets "$assets" --script ok.txt \
    >/dev/null 2>stderr.txt || status=$?
[ "$status" -eq 0 ] || fail "a headless run beside another headless one: status $status, $(head -c 300 stderr.txt)"
status=0
flock -s "$lock" timeout 20 "$app" --settings "$out/shared" --assets "$assets" --script ok.txt \
    >/dev/null 2>stderr.txt || status=$?
[ "$status" -eq 1 ] || fail "a window beside a headless run: status $status"
status=0
timeout 20 "$app" --settings "$out/shared" --assets "$assets" --script ok.txt >/dev/null 2>stderr.txt || status=$?
[ "$status" -eq 0 ] || fail "a window on a free directory: status $status, $(head -c 300 stderr.txt)"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "bad inputs: all checks passed"
