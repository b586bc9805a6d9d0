#!/usr/bin/env bash
# The import tool on a fortune folder of its own: it proposes, for a section, the texts the
# book does not hold, as the book would hold them (refilled to fit the page), with the
# FILE:LINE their cookies start at; it leaves out a copy of a book text (with another
# attribution), and refuses a section of Quillory's own texts.
#   import_test.sh PATH/TO/quillory_corpus_import TEXTS_DIR
set -uo pipefail
source "$(dirname "$0")/../cli/checks.sh"
import=$1
texts=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# The book's first text, as a cookie with another attribution; two new ones after it.
cat > "$dir/people" <<'COOKIES'
The human mind treats a new idea the way the body treats a strange
protein -- it rejects it.
		-- Peter Medawar
%
A committee is a cul-de-sac down which ideas are lured and quietly strangled.
%
Whenever a quiet tortoise wins a race, the hares hold an inquiry into its shoes.
COOKIES
out=$("$import" "$dir" "$texts" 1 5 2>"$dir/log")
check "the tool ends with status 0" "0" "$?"
check "two texts proposed, with the lines their cookies start at" \
  "$(printf 'people:5\npeople:7')" "$(cut -f2 <<<"$out" | sort)"
check_match "a proposal is its text as the book would hold it" \
  $'\tA committee is a cul-de-sac down which\\\\nideas are lured and quietly strangled\\.$' \
  "$(grep people:5 <<<"$out")"
check_match "the log says how many texts the book holds already" "1 of them in the book already" \
  "$(cat "$dir/log")"

"$import" "$dir" "$texts" 3 >/dev/null 2>"$dir/log"
check "an own section is refused" "1" "$?"
check_match "with a message" "section 3 is not drawn from the fortune files" "$(cat "$dir/log")"
finish
