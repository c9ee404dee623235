#!/usr/bin/env bash
# The game as installed: a staged install (DESTDIR) of this build, run from an unrelated
# folder with only HOME set, finds its installed assets, plays level 1 to a win and keeps the
# progress under ~/.local/share/dravolin (a second run opens level 2, which the win unlocked).
#   staged_install_match.sh CMAKE BUILD_DIR SCRIPT_DIR WORK_DIR VERSION BUILD_ASSET_DIR
set -uo pipefail
cmake="$1" build="$2" scripts="$3" work="$4" version="$5" build_assets="$6"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

rm -rf "$work"
mkdir -p "$work/home" "$work/elsewhere"
stage="$work/stage"
if ! DESTDIR="$stage" "$cmake" --install "$build" --prefix /usr > "$work/install.log" 2>&1; then
    cat "$work/install.log"
    echo "FAIL: cmake --install into $stage"
    exit 1
fi
game="$stage/usr/games/dravolin"
cli="$stage/usr/games/dravolin-cli"
installed_assets="$stage/usr/share/games/dravolin"
for f in "$game" "$cli"; do [ -x "$f" ] || fail "$f is not installed"; done
[ -d "$installed_assets" ] || fail "no assets in $installed_assets"
[ "$failures" -eq 0 ] || exit 1

# What an installed program may rely on: nothing of this build tree.
in_clean_env() {  # in_clean_env COMMAND...: run in $work/elsewhere with HOME only
    (cd "$work/elsewhere" && env -i HOME="$work/home" PATH=/usr/bin:/bin "$@")
}

[ "$(in_clean_env "$game" --version)" = "dravolin $version" ] || fail "dravolin --version is not 'dravolin $version'"
[ "$(in_clean_env "$cli" --version)" = "dravolin-cli $version" ] || fail "dravolin-cli --version is not 'dravolin-cli $version'"
in_clean_env "$game" --help | head -1 | grep -qF "dravolin $version" || fail "dravolin --help does not show the version"
in_clean_env "$cli" --help | head -1 | grep -qF "dravolin-cli $version" || fail "dravolin-cli --help does not show the version"
# The default asset folder it reports is the installed one.
in_clean_env "$game" --help | tr -s ' \n' ' ' | grep -qF "here $installed_assets)" \
    || fail "dravolin --help does not name $installed_assets as its asset folder"
# An explicit --assets wins over the installed folder: a missing one is named and refused.
out="$(in_clean_env "$game" --headless --script "$scripts/run1.txt" --assets "$work/no-assets" 2>&1)"
status=$?
[ "$status" -eq 2 ] && grep -qF "$work/no-assets" <<< "$out" \
    || fail "--assets $work/no-assets was not refused by name (status $status): $out"
# The build's asset folder is not compiled into the program.
if grep -qaF "$build_assets" "$game"; then fail "$game holds the build's asset path $build_assets"; fi

run() {  # run NAME: the committed whole-game script NAME, headless, default data directory
    local status=0
    in_clean_env "$game" --headless --script "$scripts/$1.txt" > "$work/$1.log" 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
        fail "$1 exited with status $status"
        tail -n 20 "$work/$1.log"
    fi
}

run run1
grep -qxF "On menu button 1" "$work/run1.log" || fail "run1: level 1 did not open"
grep -qxF "user win" "$work/run1.log" || fail "run1: level 1 was not won"
grep -q "warning\|cannot\|missing" "$work/run1.log" && { fail "run1: the log has complaints:"; grep "warning\|cannot\|missing" "$work/run1.log" | head; }
for shot in level_select match_level1 overlay_win; do
    [ "$(head -c 4 "$work/elsewhere/$shot.png" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = "89504e47" ] \
        || fail "run1: no screenshot $shot.png in the working directory"
done
data="$work/home/.local/share/dravolin"
[ -d "$data" ] && [ -n "$(ls -A "$data")" ] || fail "no progress under ~/.local/share/dravolin"

run run2
grep -qxF "On menu button 2" "$work/run2.log" || fail "run2: level 2 (unlocked by run1's win) did not open"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed; logs in $work"
    exit 1
fi
echo "staged install: $(cd "$stage" && find . -type f | wc -l) files; both runs passed"
rm -rf "$work"
