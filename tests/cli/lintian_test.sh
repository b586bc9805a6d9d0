#!/usr/bin/env bash
# Debian's checker on the package cpack makes, with its information (I:) and pedantic (P:)
# tags too: no error (E:) or warning (W:) tag, for a hardened build none of its hardening
# tags for the program, and no other tag but those explained below.
#   lintian_test.sh BUILD-DIR HARDENED SOURCE-DIR
#   (HARDENED: ON or OFF, whether the build has the hardening flags)
set -uo pipefail
source "$(dirname "$0")/checks.sh"
build=$1
hardened=$2
source_dir=$3
if ! command -v lintian >/dev/null; then
  echo "SKIP: needs lintian (scripts/setup.sh installs it)"
  exit 77
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1)
check "cpack status" 0 $?
deb=$(ls "$out"/*.deb 2>/dev/null)
# --display-info and --pedantic show the I: and P: tags too; root gets a note on standard
# error, nothing more. lintian leaves a cache file (mldbm-elf-*) in its TMPDIR: here, the
# folder that goes.
TMPDIR=$out lintian --display-info --pedantic "$deb" >"$out/lintian.txt" 2>"$out/lintian.err"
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

# The tags that may stand, and why:
# - spelling-error-in-binary for a word that the program's sources do not hold: the binary
#   holds the collection compressed, and pieces of its words in the compression's dictionary
#   ("Abov", which the decoder follows with "e") read as misspellings; a misspelt message
#   would be in src/, and counts.
# - the hardening tags of a build without the hardening flags (the sanitizer build).
explained() {
  local tag word
  read -r _ _ tag word _ <<<"$1"
  case $tag in
    spelling-error-in-binary) ! grep -rqw -- "$word" "$source_dir/src" ;;
    hardening-*) [[ $hardened != ON ]] ;;
    *) false ;;
  esac
}
unexplained=""
while IFS= read -r line; do
  explained "$line" || unexplained+="$line"$'\n'
done < <(grep -E '^[A-Z]: ' "$out/lintian.txt")
check "no tag but those explained" "" "$unexplained"

finish
