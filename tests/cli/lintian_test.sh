#!/usr/bin/env bash
# Debian's checker on the package cpack makes: no error (E:) or warning (W:) tag, and for a
# hardened build none of its hardening tags (shown as information, I:) for the program.
#   lintian_test.sh BUILD-DIR HARDENED (ON or OFF: whether the build has the hardening flags)
set -uo pipefail
source "$(dirname "$0")/checks.sh"
build=$1
hardened=$2
if ! command -v lintian >/dev/null; then
  echo "SKIP: needs lintian (scripts/setup.sh installs it)"
  exit 77
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1)
check "cpack status" 0 $?
deb=$(ls "$out"/*.deb 2>/dev/null)
# --display-info shows the I: tags too; root gets a note on standard error, nothing more.
# lintian leaves a cache file (mldbm-elf-*) in its TMPDIR: here, the folder that goes.
TMPDIR=$out lintian --display-info "$deb" >"$out/lintian.txt" 2>"$out/lintian.err"
status=$?
cat "$out/lintian.txt"
check "lintian ran (status 0, or 2 for tags found)" yes \
  "$([[ $status == 0 || $status == 2 ]] && echo yes)"
check "no lintian output on standard error but the note for root" "" \
  "$(grep -v -x 'running with root privileges is not recommended!' "$out/lintian.err")"
check "no error or warning tag" "" "$(grep -E '^[EW]: ' "$out/lintian.txt")"
if [[ $hardened == ON ]]; then
  check "no hardening tag" "" "$(grep -E '^[EWI]: [^ ]+ hardening-' "$out/lintian.txt")"
fi

finish
