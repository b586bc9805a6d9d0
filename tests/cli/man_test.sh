#!/usr/bin/env bash
# The manual page renders without a single warning, carries the program's version and a
# YYYY-MM-DD date, documents every option that --help lists, and keeps its sections in the
# order of man-pages(7).
#   man_test.sh PATH/TO/quillory.1 PATH/TO/quillory
set -uo pipefail
source "$(dirname "$0")/checks.sh"
page=$1
quillory=$2
export LC_ALL=C.UTF-8

check "groff -man -ww -z prints no warning" "" "$(groff -man -ww -z "$page" 2>&1)"
check "man --warnings -l prints no warning" "" \
  "$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)"

version=$("$quillory" --version | awk 'NR == 1 { print $2 }')
check_match "the page's version is the program's" "^\.TH QUILLORY 1 .* \"Quillory $version\" " \
  "$(grep '^\.TH' "$page")"
check_match "the page's date is YYYY-MM-DD" '^\.TH QUILLORY 1 "?[0-9]{4}-[0-9]{2}-[0-9]{2}"? ' \
  "$(grep '^\.TH' "$page")"

text=$(groff -man -Tutf8 -P-cbou "$page" 2>/dev/null)
for option in $("$quillory" --help | grep -oE '^ +(-h, )?--?[a-z]+' | grep -oE -- '--?[a-z]+'); do
  check "the page documents $option" yes \
    "$(grep -qE -- "^ +(-[a-z], )?$option( |,|$)" <<<"$text" && echo yes)"
done
for heading in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS SECTIONS ENVIRONMENT "EXIT STATUS" FILES \
  COPYRIGHT "SEE ALSO"; do
  check "the page has $heading" 1 "$(grep -cx "$heading" <<<"$text")"
done
# The page's headings that man-pages(7) lists, in the order it gives them; the page's own
# (KEYS, SECTIONS) may sit anywhere between.
man_pages_order="NAME
SYNOPSIS
DESCRIPTION
OPTIONS
EXIT STATUS
ENVIRONMENT
FILES
NOTES
BUGS
EXAMPLES
AUTHORS
REPORTING BUGS
COPYRIGHT
SEE ALSO"
page_order=$(grep -E '^\.SH ' "$page" | sed -E 's/^\.SH +//; s/"//g' | grep -Fx "$man_pages_order")
check "the sections follow man-pages(7)" "$(grep -Fx "$page_order" <<<"$man_pages_order")" \
  "$page_order"
bug_address=$("$quillory" --help | sed -n 's/^Report bugs to: //p')
check_match "--help names where to report bugs" '^[^ ]+@[^ ]+$' "$bug_address"
check "the page sends bug reports where --help does" 1 \
  "$(sed -n '/^REPORTING BUGS$/,/^[A-Z]/p' <<<"$text" | grep -cF -- "$bug_address")"
for variable in NO_COLOR ESCDELAY TERM LANG CUPS_SERVER PRINTER LPDEST; do
  check "the page names $variable" yes "$(grep -qw -- "$variable" <<<"$text" && echo yes)"
done

finish
