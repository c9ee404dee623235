#!/usr/bin/env bash
# Data the player cannot write or read: the game never stops for it (no exit 2), plays from
# what it can read, says so once in its own notice, and leaves every stored file as it was
# (the lock file aside, which a game makes where it can);
# a damaged settings file is mended with its damaged copy kept aside.
#
#   check_read_only_data.sh DRAVOLIN ASSET_DIR WHOLE_GAME_SCRIPT
#
# Root passes every file mode check, so as root (CI) each run is made as a plain user
# (nobody, through setpriv), in folders that user owns; "root's files" are then really
# another user's. Run by a plain user, the runs are that user's own, and the one case that
# needs root to make another user's files says so on a line of its own.
set -uo pipefail
app=$1 assets=$2 whole_game=$3
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
unset DISPLAY WAYLAND_DISPLAY

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

work=$(mktemp -d /tmp/dravolin-read-only-XXXXXX)
trap 'chmod -R u+rwX "$work" 2>/dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"
as_player=()
if [ "$(id -u)" -eq 0 ]; then
    player=65534
    as_player=(setpriv --reuid="$player" --regid="$player" --clear-groups)
    chown "$player:$player" "$work"
    "${as_player[@]}" test -x "$app" -a -r "$assets/defaultfont.fnt" ||
        { echo "FAIL: the plain user cannot run $app on $assets (a folder on the way is closed to others)"; exit 1; }
fi
own() { [ "$(id -u)" -eq 0 ] && chown -R "$player:$player" "$@"; true; }

# The opening of level 1 and the first move of the whole-game script (which saves the
# first-run flag); with the notice closed first (Enter) where one is shown.
sed -n '/^down/,$p' "$whole_game" | sed -n '1,/^frames 110/p' | grep -v '^shot' >"$work/first-move.txt"
{ printf 'frames 5\nkey enter\nframes 5\n'; cat "$work/first-move.txt"; } >"$work/notice-then-first-move.txt"
{ printf 'frames 5\n'; cat "$work/first-move.txt"; } >"$work/first-move-now.txt"
chmod 644 "$work"/*.txt

# run NAME SCRIPT: the game on $work/NAME as the player; status in $status, stderr in $work/NAME.err.
run() {
    status=0
    timeout 30 "${as_player[@]}" "$app" --headless --settings "$work/$1" --assets "$assets" --script "$work/$2" \
        >/dev/null 2>"$work/$1.err" || status=$?
}
# record LEVEL: a settings record of that best level, in the store's own format.
record() {
    local body
    body=$(printf 'dravolin-kv 1\nint bestlevel %s\nint bestscore 27\nbool runatfirsttime 1\n' "$1")
    printf '%s\nend %s\n' "$body" "$(printf '%s\n' "$body" | gzip -c | tail -c8 | head -c4 | od -An -tx4 | tr -d ' \n')"
}
snapshot() { (cd "$work/$1" && find . ! -name dravolin.lock -printf '%p %s %m %u\n' | sort && cat UserDefault.dat 2>/dev/null); }
notices() { grep -c "^notice: " "$work/$1.err"; }

expect_kept() {  # NAME WHAT NOTICE_TEXT: exit 0, the notice once, nothing on disk changed
    local name=$1 what=$2 text=$3
    [ "$status" -eq 0 ] || fail "$what: status $status: $(head -c 400 "$work/$name.err")"
    [ "$(notices "$name")" -eq 1 ] || fail "$what: $(notices "$name") notices, not one: $(grep '^notice' "$work/$name.err")"
    grep -qF "$text" "$work/$name.err" || fail "$what: no \"$text\": $(head -c 400 "$work/$name.err")"
    [ "$(snapshot "$name")" = "$before" ] || fail "$what: the stored files changed"
}

# 1. A read-only data directory holding the player's progress (no lock file yet).
mkdir -p "$work/ro"
record 3 >"$work/ro/UserDefault.dat"
own "$work/ro"
chmod 555 "$work/ro"
before=$(snapshot ro)
run ro notice-then-first-move.txt
expect_kept ro "read-only directory" "notice: Progress not saved: Your progress can't be saved: "

# 2. After one `sudo dravolin`: the folder and its files root's (another user's).
if [ "$(id -u)" -eq 0 ]; then
    mkdir -p "$work/sudo"
    record 2 >"$work/sudo/UserDefault.dat"
    : >"$work/sudo/dravolin.lock"
    printf '27 2026-12-25\n' >"$work/sudo/leaderboard.txt"
    before=$(snapshot sudo)
    run sudo notice-then-first-move.txt
    expect_kept sudo "root's folder and files" "is read-only (Permission denied). This game will not save."
else
    echo "not run here: root's folder and files (making another user's files needs root; CI runs as root)"
fi

# 3. A lock file another user's, in the player's own folder: locked read-only, and saves work.
mkdir -p "$work/lock"
record 2 >"$work/lock/UserDefault.dat"
: >"$work/lock/dravolin.lock"
own "$work/lock"
[ "$(id -u)" -eq 0 ] && chown 0:0 "$work/lock/dravolin.lock"
chmod 444 "$work/lock/dravolin.lock"
run lock first-move-now.txt
[ "$status" -eq 0 ] || fail "read-only lock file: status $status: $(head -c 400 "$work/lock.err")"
[ "$(notices lock)" -eq 0 ] || fail "read-only lock file: a notice: $(grep '^notice' "$work/lock.err")"
grep -q "^int bestlevel 2$" "$work/lock/UserDefault.dat" && grep -q "^bool runatfirsttime 0$" "$work/lock/UserDefault.dat" ||
    fail "read-only lock file: the first move was not saved: $(cat "$work/lock/UserDefault.dat")"

# 4. A settings file the player cannot read: never moved nor saved over, even by a move.
mkdir -p "$work/unreadable"
record 4 >"$work/unreadable/UserDefault.dat"
own "$work/unreadable"
chmod 000 "$work/unreadable/UserDefault.dat"
before=$(snapshot unreadable)
run unreadable notice-then-first-move.txt
expect_kept unreadable "unreadable settings file" \
    "notice: Progress not saved: Your progress can't be read: cannot open (Permission denied). This game will not save."
grep -q "runatfirsttime\|settings file .* not saved" "$work/unreadable.err" ||
    fail "unreadable settings file: the first move made no save attempt"

# 5. A damaged settings file: what still reads is kept, the file mended, the damaged copy aside.
mkdir -p "$work/damaged"
record 3 | head -n 3 >"$work/damaged/UserDefault.dat"  # cut after the score: no flag, no end line
damaged=$(cat "$work/damaged/UserDefault.dat")
own "$work/damaged"
run damaged notice-then-first-move.txt
[ "$status" -eq 0 ] || fail "damaged settings file: status $status"
[ "$(notices damaged)" -eq 1 ] || fail "damaged settings file: $(notices damaged) notices"
grep -qF "notice: Progress mended: Your progress file was damaged (truncated (no end line)). Everything that could still be read is kept; the damaged file is kept as UserDefault.dat.bad-" \
    "$work/damaged.err" || fail "damaged settings file: $(grep '^notice' "$work/damaged.err")"
aside=$(ls "$work/damaged" | grep '^UserDefault.dat.bad-' | head -n 1)
[ -n "$aside" ] && [ "$(cat "$work/damaged/$aside")" = "$damaged" ] || fail "damaged settings file: no copy aside"
grep -q "^int bestlevel 3$" "$work/damaged/UserDefault.dat" && grep -q "^int bestscore 27$" "$work/damaged/UserDefault.dat" &&
    grep -q "^end " "$work/damaged/UserDefault.dat" || fail "damaged settings file: not mended: $(cat "$work/damaged/UserDefault.dat")"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "read-only and unreadable data: all checks passed"
