#!/usr/bin/env bash
# The key tables of the README and of the manual page name the same keys as the reader's
# key lines of --help, which come from the key-help table in the program.
#   key_lists_test.sh PATH/TO/README.md PATH/TO/quillory.1 PATH/TO/quillory
set -uo pipefail
source "$(dirname "$0")/checks.sh"
readme=$1
page=$2
quillory=$3

# One key name a line, sorted, from cells such as "Down, PgDn / Up, PgUp".
key_names() {
  tr '/,' '\n\n' | sed -E 's/^[[:space:]]+//; s/[[:space:]]+$//' | grep -v '^$' | sort
}

# The first cell of every row of the table under "## Keys".
readme_keys=$(awk '/^## /{ keys = ($0 == "## Keys") } keys && /^\| / && !/^\| Key \|/' "$readme" |
  awk -F'|' '{ print $2 }' | key_names)
# The tag of every .TP paragraph under .SH KEYS, without its font macros and quotes.
page_keys=$(awk '/^\.SH/{ keys = ($0 == ".SH KEYS") } keys && tag { print; tag = 0 } keys && /^\.TP/{ tag = 1 }' "$page" |
  sed -E 's/^\.[A-Z]+ //; s/"//g; s/\\-/-/g' | key_names)
# The key column of the reader's key lines of --help.
help_keys=$("$quillory" --help | awk '/^Keys in the reader:$/{ keys = 1; next } keys && /^$/{ keys = 0 } keys' |
  sed -E 's/^  //; s/  .*$//' | key_names)

check "--help names keys" yes "$([[ -n "$help_keys" ]] && echo yes)"
check "the README's keys are those of --help" "$help_keys" "$readme_keys"
check "the manual page's keys are those of --help" "$help_keys" "$page_keys"
check "the README and the manual page name the same keys" "$readme_keys" "$page_keys"

finish
