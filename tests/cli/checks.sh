# shellcheck shell=bash
# Checks for the shell tests of this folder: each failed check prints what differed, and
# finish ends the script with status 1 when any failed. Source it.

CHECK_FAILURES=0

# check NAME EXPECTED ACTUAL
check() {
  if [[ "$2" != "$3" ]]; then
    printf 'FAIL %s\n  expected: %q\n  actual:   %q\n' "$1" "$2" "$3"
    CHECK_FAILURES=$((CHECK_FAILURES + 1))
  fi
}

# check_match NAME EXTENDED-REGEX ACTUAL
check_match() {
  if [[ ! "$3" =~ $2 ]]; then
    printf 'FAIL %s\n  expected to match: %s\n  actual: %q\n' "$1" "$2" "$3"
    CHECK_FAILURES=$((CHECK_FAILURES + 1))
  fi
}

finish() {
  if ((CHECK_FAILURES)); then
    echo "$CHECK_FAILURES check(s) failed"
    exit 1
  fi
  echo "all checks passed"
}
