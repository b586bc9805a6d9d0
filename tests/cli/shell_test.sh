#!/usr/bin/env bash
# The shell commands of the real program, run from pipes as a script would: no terminal,
# plain UTF-8 with LF, a quiet end when the reader of the pipe goes away.
#   shell_test.sh PATH/TO/quillory VERSION
set -uo pipefail
source "$(dirname "$0")/checks.sh"
quillory=$1
version=$2
export LC_ALL=C.UTF-8
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Without a terminal (stdin from /dev/null, TERM=dumb) every shell command works.
version_line=$(TERM=dumb "$quillory" --version </dev/null 2>"$tmp/err")
check "--version status" 0 $?
check_match "--version line" "^quillory $version \(([0-9]+) entries\)$" "$version_line"
total=${BASH_REMATCH[1]:-0}
check "--version stderr" "" "$(cat "$tmp/err")"
"$quillory" --help </dev/null | head -1 >"$tmp/help"
check "--help from a pipe" "Usage: quillory [-B]" "$(cat "$tmp/help")"

# The sections add up to the whole collection, in order.
"$quillory" --sections </dev/null >"$tmp/sections"
check "--sections status" 0 $?
check "ten sections" 10 "$(wc -l <"$tmp/sections")"
check "section counts add up" "$total" "$(awk '{ n += $3 } END { print n }' "$tmp/sections")"
check "sections follow on" "" "$(awk 'NR > 1 && $2 != next_first { print NR } { next_first = $2 + $3 }' \
  "$tmp/sections")"

# --find over the shipped collection: entries in order, each hit found again in --entry,
# all of it valid UTF-8 with LF line ends.
"$quillory" --find love </dev/null >"$tmp/found"
check "--find status" 0 $?
check "--find numbers ascend" "" "$(awk -F: '$1 + 0 <= last { print NR } { last = $1 + 0 }' "$tmp/found")"
first=$(head -1 "$tmp/found")
number=${first%%:*}
line=${first#*: }
"$quillory" --entry "$number" >"$tmp/entry"
check "the found line is in the entry" 1 "$(grep -cxF -- "$line" "$tmp/entry")"
check "--entry \$hex is the same entry" "$(cat "$tmp/entry")" \
  "$("$quillory" --entry "\$$(printf '%X' "$number")")"
check "--entry has no empty first or last line" "" \
  "$(sed -n '1{/^ *$/p};${/^ *$/p}' "$tmp/entry")"
"$quillory" --find e >"$tmp/all"
check "no CR in the output" 0 "$(grep -c $'\r' "$tmp/all")"
iconv -f UTF-8 -t UTF-8 "$tmp/all" >/dev/null 2>&1
check "the output is valid UTF-8" 0 $?
"$quillory" --find LOVE --section 4 >"$tmp/local"
check "--find --section stays in section 4" "" \
  "$(awk -F: -v a="$(awk '$1 == 4 { print $2 }' "$tmp/sections")" \
    -v b="$(awk '$1 == 4 { print $2 + $3 - 1 }' "$tmp/sections")" \
    '$1 + 0 < a || $1 + 0 > b { print }' "$tmp/local")"

# Exit statuses and messages.
"$quillory" --find 'no such text in the collection' >"$tmp/out" 2>"$tmp/err"
check "--find without a match: status" 1 $?
check "--find without a match: no output" "" "$(cat "$tmp/out" "$tmp/err")"
"$quillory" --entry $((total + 1)) >"$tmp/out" 2>"$tmp/err"
check "--entry out of range: status" 2 $?
check "--entry out of range: message" \
  "quillory: invalid entry number '$((total + 1))' - must be in the range 1..$total" "$(cat "$tmp/err")"
"$quillory" --random --seed 42 >"$tmp/a"
"$quillory" --random --seed 42 >"$tmp/b"
check "--random --seed repeats" "$(cat "$tmp/a")" "$(cat "$tmp/b")"
"$quillory" --random --section 10 >/dev/null
check "--random --section status" 0 $?
"$quillory" --random --bogus 2>"$tmp/err"
check "unknown option beside --random: status" 2 $?
check "unknown option beside --random: message" \
  "quillory: unrecognized option '--bogus'"$'\n'"Try 'quillory --help' for more information." \
  "$(cat "$tmp/err")"

# A reader that stops early ends the program quietly, also when SIGPIPE was ignored.
"$quillory" --find a 2>"$tmp/err" | head -1 >"$tmp/out"
status=${PIPESTATUS[0]}
check_match "--find a | head -1: killed by SIGPIPE or done" "^(0|141)$" "$status"
check_match "--find a | head -1: one line" "^[0-9]+: " "$(cat "$tmp/out")"
check "--find a | head -1: nothing on stderr" "" "$(cat "$tmp/err")"
(trap '' PIPE; "$quillory" --find a 2>"$tmp/err" | head -1 >/dev/null)
check "with SIGPIPE ignored: nothing on stderr" "" "$(cat "$tmp/err")"

# A full disk is reported.
if [[ -w /dev/full ]]; then
  "$quillory" --sections >/dev/full 2>"$tmp/err"
  check "write error: status" 2 $?
  check "write error: message" "quillory: write error: No space left on device" "$(cat "$tmp/err")"
fi

# Without shell options the command line still belongs to the reader, which needs a
# terminal.
"$quillory" -B </dev/null >"$tmp/out" 2>"$tmp/err"
check "the reader without a terminal: status" 1 $?
check "the reader without a terminal: no output" "" "$(cat "$tmp/out")"
check_match "the reader without a terminal: says so" "terminal" "$(cat "$tmp/err")"

finish
