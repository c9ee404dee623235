#!/usr/bin/env bash
# The man pages keep up with the programs: every option that `--help` lists, and every
# command of dravolin-cli's protocol, is described in the program's man page; the pages
# format without warnings.
#   man_pages_cover_options.sh DRAVOLIN DRAVOLIN_CLI MAN_DIR
set -uo pipefail
game="$1" cli="$2" man_dir="$3"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The man page's text as it reads (formatted, no hyphenation or justification).
page_text() { MANWIDTH=200 man --nh --nj -l "$1" 2>/dev/null; }

check_options() {  # check_options PROGRAM PAGE
    local text option
    text="$(page_text "$2")"
    for option in $("$1" --help | grep -oE '(^|[ [|])--[a-z][a-z-]*' | grep -oE -- '--[a-z-]+' | sort -u); do
        grep -qF -- "$option" <<< "$text" || fail "$(basename "$2"): $option (in $(basename "$1") --help) is not described"
    done
}
check_options "$game" "$man_dir/dravolin.6"
check_options "$cli" "$man_dir/dravolin-cli.6"

# dravolin-cli's commands: the first word of each item of its usage's command list.
cli_text="$(page_text "$man_dir/dravolin-cli.6")"
# ("copy|jump" is one argument, not two items.)
commands="$("$cli" --help | sed -n 's/.*commands: //p' | sed 's/copy|jump/copy-or-jump/g' | tr '|' '\n' \
    | awk '{print $1}' | sort -u)"
[ -n "$commands" ] || fail "dravolin-cli --help lists no commands"
for command in $commands; do
    grep -qE "^ {4,}$command( |$)" <<< "$cli_text" || fail "dravolin-cli.6: the command '$command' is not described"
done
# The script language: every command the game's --help names.
game_text="$(page_text "$man_dir/dravolin.6")"
script_commands="$("$game" --help | sed -n '/^  --script/,/X, Y in design units/p' | sed 's/^ *--script FILE *//' \
    | grep -v "X, Y in design" | sed 's/timed input[^:]*://' | tr '|' '\n' | awk '{print $1}' | sort -u)"
[ -n "$script_commands" ] || fail "dravolin --help lists no script commands"
for command in $script_commands; do
    grep -qE "^ {4,}$command( |$)" <<< "$game_text" || fail "dravolin.6: the script command '$command' is not described"
done

for page in "$man_dir/dravolin.6" "$man_dir/dravolin-cli.6"; do
    warnings="$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)"
    [ -z "$warnings" ] || fail "$(basename "$page") formats with warnings: $warnings"
done
[ "$failures" -eq 0 ] || exit 1
echo "man pages: every option and command is described"
