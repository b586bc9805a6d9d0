#!/usr/bin/env bash
# quillory_typeset on a small book of its own: --check lists and changes nothing, a run sets
# the texts and notes the changes in provenance.tsv, and a second run finds nothing to do.
set -euo pipefail
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cat >"$dir/01-drawn" <<'TEXT'
QOTD:
        "If you're looking for trouble, I
        can offer you a wide selection."
%
The Road goes ever on and on
Down from the door where it began.
TEXT
cat >"$dir/09-own-gems" <<'TEXT'
Counting sheep never worked for me.
I kept worrying about the ones at the back.
TEXT
printf '# section\tposition\tsource (FILE:LINE)\tchange\n1\t1\tplatitudes:12\t\n1\t2\tsongs-poems:3\t\n' \
  >"$dir/provenance.tsv"
cp "$dir/01-drawn" "$dir/01-before"

set +e
out=$("$tool" --check "$dir/01-drawn" "$dir/09-own-gems")
status=$?
set -e
[[ $status == 1 ]] || fail "--check on unset texts ended with $status, not 1"
[[ $out == *"01-drawn:1: text 1: refilled,label"* ]] || fail "--check did not name text 1: $out"
[[ $out == *"09-own-gems:1: text 1: refilled"* ]] || fail "--check did not name the own text: $out"
[[ $out != *"text 2"* ]] || fail "--check named the verse: $out"
cmp -s "$dir/01-drawn" "$dir/01-before" || fail "--check changed the file"

"$tool" "$dir/01-drawn" "$dir/09-own-gems" >/dev/null
expected=$'If you\'re looking for trouble, I can offer you a wide selection.\n%\nThe Road goes ever on and on\nDown from the door where it began.'
[[ $(cat "$dir/01-drawn") == "$expected" ]] || fail "set file: $(cat "$dir/01-drawn")"
[[ $(sed -n 2p "$dir/provenance.tsv") == $'1\t1\tplatitudes:12\trefilled,label' ]] ||
  fail "provenance: $(cat "$dir/provenance.tsv")"
[[ $(sed -n 3p "$dir/provenance.tsv") == $'1\t2\tsongs-poems:3\t' ]] || fail "verse noted"

"$tool" --check "$dir/01-drawn" "$dir/09-own-gems" >/dev/null || fail "a set book is not set"

printf 'a\tb\n' >"$dir/02-tab"
set +e
"$tool" "$dir/02-tab" 2>"$dir/err"
status=$?
"$tool" "$dir/missing" 2>>"$dir/err"
missing=$?
set -e
[[ $status == 2 && $missing == 2 ]] || fail "a TAB or a missing file ended with $status/$missing"
grep -q "02-tab holds a TAB" "$dir/err" || fail "no message for the TAB: $(cat "$dir/err")"
grep -q "cannot read $dir/missing" "$dir/err" || fail "no message for the missing file"
echo "typeset command: ok"
