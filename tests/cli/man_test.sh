#!/usr/bin/env bash
# The manual page renders without a single warning, carries the program's version and
# documents every option that --help lists.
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

text=$(groff -man -Tutf8 -P-cbou "$page" 2>/dev/null)
for option in $("$quillory" --help | grep -oE '^ +(-h, )?--?[a-z]+' | grep -oE -- '--?[a-z]+'); do
  check "the page documents $option" yes \
    "$(grep -qE -- "^ +(-[a-z], )?$option( |,|$)" <<<"$text" && echo yes)"
done
for heading in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS SECTIONS ENVIRONMENT "EXIT STATUS" FILES; do
  check "the page has $heading" 1 "$(grep -cx "$heading" <<<"$text")"
done
for variable in NO_COLOR ESCDELAY TERM LANG CUPS_SERVER PRINTER LPDEST; do
  check "the page names $variable" yes "$(grep -qw -- "$variable" <<<"$text" && echo yes)"
done

finish
