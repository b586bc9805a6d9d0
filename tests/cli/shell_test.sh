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
TERM=dumb "$quillory" --version </dev/null >"$tmp/version" 2>"$tmp/err"
check "--version status" 0 $?
check "--version first line" "quillory $version" "$(head -1 "$tmp/version")"
check_match "--version copyright" "^Copyright \(C\) [0-9]{4} " "$(sed -n 2p "$tmp/version")"
check_match "--version size of the collection" "([0-9]+) entries" "$(cat "$tmp/version")"
total=${BASH_REMATCH[1]:-0}
check "--version stderr" "" "$(cat "$tmp/err")"
"$quillory" --help </dev/null >"$tmp/help"
check "--help from a pipe" "Usage: quillory [-B]" "$(head -1 "$tmp/help")"
check "--help lines within 79 columns" "" "$(awk 'length($0) > 79 { print NR ": " $0 }' "$tmp/help")"
check "--help says where the manual is" 1 "$(grep -c 'man quillory' "$tmp/help")"
check "--help first: the rest is no error" "$(cat "$tmp/help")" "$("$quillory" --help --bogus)"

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
check "--entry \$1f is entry 31" "$("$quillory" --entry 31)" "$("$quillory" --entry '$1f')"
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

# --find --full prints each entry --find names, whole, as --entry prints it, between %
# lines.
"$quillory" --find love | cut -d: -f1 >"$tmp/numbers"
: >"$tmp/expected"
while read -r number; do
  [[ -s "$tmp/expected" ]] && echo % >>"$tmp/expected"
  "$quillory" --entry "$number" >>"$tmp/expected"
done <"$tmp/numbers"
"$quillory" --find love --full >"$tmp/full"
check "--find love --full status" 0 $?
check "--find love --full is --entry of each number" "" "$(cmp "$tmp/expected" "$tmp/full" 2>&1)"
check_match "--find love names many entries" "^[0-9]{2,}$" "$(wc -l <"$tmp/numbers")"

# --short and --long split the matches at 160 characters (or --length), line ends counted,
# and every pick keeps to its side.
"$quillory" --find love --short | cut -d: -f1 >"$tmp/short"
"$quillory" --find love --long | cut -d: -f1 >"$tmp/long"
check "--short and --long together are all of --find" "$(cat "$tmp/numbers")" \
  "$(sort -n "$tmp/short" "$tmp/long")"
too_long=""
while read -r number; do
  (($("$quillory" --entry "$number" | wc -m) > 160)) && too_long+=" $number"
done < <(head -20 "$tmp/short")
while read -r number; do
  (($("$quillory" --entry "$number" | wc -m) <= 160)) && too_long+=" short:$number"
done < <(head -20 "$tmp/long")
check "--find --short / --long entries on their side of 160" "" "$too_long"
picks=""
for seed in 1 2 3 4 5 6 7 8; do
  picks+=" $("$quillory" --random --short --length 40 --seed $seed | wc -m)"
  picks+=" $("$quillory" --random --long --seed $seed | wc -m)"
done
check_match "--random --short --length 40 / --long" "^( ([1-9]|[1-3][0-9]|40) (16[1-9]|1[7-9][0-9]|[2-9][0-9][0-9]|[0-9]{4,}))+$" "$picks"
"$quillory" --random --short --length 1 >"$tmp/out" 2>"$tmp/err"
check "a length that leaves nothing: status" 1 $?
check "a length that leaves nothing: message" \
  "quillory: no entry of 1 character or fewer" "$(cat "$tmp/out" "$tmp/err")"

# --today: the same entry all day in the local time zone, another the next day.
today() { TZ=$1 QUILLORY_NOW=$(date -ud "$2" +%s) "$quillory" --today "${@:3}"; }
morning=$(today UTC '2026-03-01 00:00:30')
check "--today at midnight and before the next" "$morning" "$(today UTC '2026-03-01 23:59:30')"
check_match "--today the next day is another entry" "^no$" \
  "$([[ "$morning" == "$(today UTC '2026-03-02 00:00:30')" ]] && echo same || echo no)"
check "--today follows the local date (UTC+10 is a day ahead at 14:00 UTC)" \
  "$(today UTC '2026-03-02 12:00')" "$(today QST-10 '2026-03-01 14:00:30')"
for day in 01 02 03 04 05 06 07 08 09 10; do
  today UTC "2026-04-$day 12:00" --section 7 | md5sum
done >"$tmp/days"
check "--today --section 7: ten days, ten entries" 10 "$(sort -u "$tmp/days" | wc -l)"
QUILLORY_NOW=soon "$quillory" --today >"$tmp/out" 2>"$tmp/err"
check "a QUILLORY_NOW that is no number: status" 2 $?
check_match "a QUILLORY_NOW that is no number: message" "^quillory: invalid QUILLORY_NOW 'soon'" \
  "$(cat "$tmp/err")"
# The clock stands for about 292 years either side of 1970; beyond, a clear error.
for now in 9223372037 -9223372037 99999999999999999999; do
  QUILLORY_NOW=$now "$quillory" --today >"$tmp/out" 2>"$tmp/err"
  check "QUILLORY_NOW=$now: status" 2 $?
  check "QUILLORY_NOW=$now: message" \
    "quillory: QUILLORY_NOW '$now' is out of range - must be -9223372036 to 9223372036 seconds since 1970" \
    "$(cat "$tmp/out" "$tmp/err")"
done
check "QUILLORY_NOW=9223372036, the last second it takes" 0 \
  "$(QUILLORY_NOW=9223372036 "$quillory" --today >/dev/null 2>&1; echo $?)"

# --file: the user's own cookie file instead of the collection.
printf 'First cookie.\n%%\nSecond cookie,\n  on love.\n%%\nThird: caf\xe9 love\n' >"$tmp/cookies"
check "--file --entry 2" $'Second cookie,\n  on love.' "$("$quillory" --file "$tmp/cookies" --entry 2)"
check "--file --find" $'2:   on love.\n3: Third: caf\xe9 love' \
  "$("$quillory" --find LOVE --file "$tmp/cookies")"
check "--file --find --full" $'Second cookie,\n  on love.\n%\nThird: caf\xe9 love' \
  "$("$quillory" --find LOVE --full --file "$tmp/cookies")"
picked=""
for seed in 1 2 3 4 5 6 7 8 9 10 11 12; do
  pick=$("$quillory" --random --seed $seed --file "$tmp/cookies" | md5sum)
  for n in 1 2 3; do
    [[ "$pick" == "$("$quillory" --entry $n --file "$tmp/cookies" | md5sum)" ]] && picked+=$n
  done
done
check_match "--file --random picks one of the file's texts each time" "^[123]{12}$" "$picked"
check "--file --today" "$(today UTC '2026-03-01 08:00' --file "$tmp/cookies")" \
  "$(today UTC '2026-03-01 22:00' --file "$tmp/cookies")"
"$quillory" --entry 4 --file "$tmp/cookies" 2>"$tmp/err"
check "--file --entry past its texts" "quillory: invalid entry number '4' - must be in the range 1..3" \
  "$(cat "$tmp/err")"
mkdir "$tmp/folder"
: >"$tmp/empty"
for bad in "$tmp/missing:No such file or directory" "$tmp/folder:Is a directory" \
  "$tmp/empty:no texts in it"; do
  file=${bad%%:*}
  "$quillory" --random --file "$tmp/cookies" --file "$file" >"$tmp/out" 2>"$tmp/err"
  check "--file ${file##*/}: status" 2 $?
  check "--file ${file##*/}: message" "quillory: cannot read $file: ${bad#*:}" "$(cat "$tmp/out" "$tmp/err")"
done

# --file - reads standard input; a file that is not text, such as strfile's index beside
# every fortune file, is refused.
check "--file - is standard input" "B" \
  "$(printf 'A\n%%\nB\n' | "$quillory" --file - --entry 2)"
printf 'x\0y\n' >"$tmp/cookies.dat"
[[ -r /usr/share/games/fortunes/fortunes.dat ]] && cp /usr/share/games/fortunes/fortunes.dat "$tmp/cookies.dat"
"$quillory" --random --file "$tmp/cookies.dat" >"$tmp/out" 2>"$tmp/err"
check "--file cookies.dat: status" 2 $?
check "--file cookies.dat: message" "quillory: cannot read $tmp/cookies.dat: not a text file" \
  "$(cat "$tmp/out" "$tmp/err")"
"$quillory" --find a --file - <"$tmp/cookies.dat" >"$tmp/out" 2>"$tmp/err"
check "--file - from a file that is not text" \
  "quillory: cannot read standard input: not a text file" "$(cat "$tmp/out" "$tmp/err")"
# More than the files may hold is refused before it is read (a sparse file holds no bytes).
truncate -s 257M "$tmp/big"
"$quillory" --random --file "$tmp/big" >"$tmp/out" 2>"$tmp/err"
check "--file of 257 MiB: status" 2 $?
check "--file of 257 MiB: message" \
  "quillory: $tmp/big: too large (more than 256 MiB of texts in all)" "$(cat "$tmp/out" "$tmp/err")"
rm -f "$tmp/big"

# A cookie file's escape sequences reach a pipe as they are, and a terminal only as caret
# notation: no ESC byte arrives there.
printf 'Title\033]2;pwned\a, \033[8mhidden\033[0m \xc2\x9b8m\n' >"$tmp/escapes"
check "--file to a pipe: the bytes as they are" \
  "$(printf 'Title\033]2;pwned\a, \033[8mhidden\033[0m \xc2\x9b8m')" \
  "$("$quillory" --entry 1 --file "$tmp/escapes")"
if command -v script >/dev/null; then
  script -qec "$quillory --entry 1 --file $tmp/escapes" /dev/null >"$tmp/out" </dev/null
  check "--file to a terminal: caret notation" \
    'Title^[]2;pwned^G, ^[[8mhidden^[[0m <U+009B>8m' "$(tr -d '\r' <"$tmp/out")"
  check "--file to a terminal: no ESC, BEL or C1 byte" 0 "$(LC_ALL=C grep -c $'[\033\a\x9b]' "$tmp/out")"
fi

# --today over standard input keeps its candidates, over a file it reads it twice: the
# same day's text either way. What does not fit in the memory given is a message, not an
# abort (where the program can start under the limit at all: not under AddressSanitizer).
check "--today from a pipe is the file's" "$(today UTC '2026-03-01 08:00' --file "$tmp/cookies")" \
  "$(today UTC '2026-03-01 08:00' --file - <"$tmp/cookies")"
if (ulimit -v 100000 && "$quillory" --version) >/dev/null 2>&1; then
  (ulimit -v 100000 && yes $'x\n%' | head -c 150M | "$quillory" --today --file -) \
    >"$tmp/out" 2>"$tmp/err"
  check "--today out of memory: status" 2 $?
  check "--today out of memory: message" "quillory: standard input: too large (out of memory)" \
    "$(cat "$tmp/out" "$tmp/err")"
fi

# Broken UTF-8 matches nothing: an overlong A is no A.
"$quillory" --find $'\xc1\x81' >"$tmp/out" 2>"$tmp/err"
check "--find an overlong A: status" 1 $?
check "--find an overlong A: no output" "" "$(cat "$tmp/out" "$tmp/err")"

# Exit statuses and messages.
"$quillory" --find '' >"$tmp/out" 2>"$tmp/err"
check "--find '': status" 2 $?
check "--find '': message" \
  "quillory: option '--find' needs a text to find"$'\n'"Try 'quillory --help' for more information." \
  "$(cat "$tmp/out" "$tmp/err")"
for number in 99999999999999999999 '$FFFFFFFFFFFFFFFFFF'; do
  "$quillory" --entry "$number" 2>"$tmp/err"
  check "--entry $number: the range" \
    "quillory: invalid entry number '$number' - must be in the range 1..$total" "$(cat "$tmp/err")"
done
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
