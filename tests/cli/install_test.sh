#!/usr/bin/env bash
# cmake --install into a temporary prefix: the program runs from there, with its gzipped
# manual page and its documentation: the README for users (how to use the program, not how
# to build it), the copyright file and the gzipped changelog.
#   install_test.sh BUILD-DIR SOURCE-DIR
set -uo pipefail
source "$(dirname "$0")/checks.sh"
build=$1
source_dir=$2
work=$(mktemp -d)
prefix=$work/prefix
# cmake --install writes the files it installed to the build folder's install_manifest.txt;
# the one a real install left there comes back afterwards, and none stays otherwise.
manifest=$build/install_manifest.txt
restore_manifest() {
  if [ -e "$work/install_manifest.txt" ]; then
    mv -f "$work/install_manifest.txt" "$manifest"
  else
    rm -f "$manifest"
  fi
}
[ ! -e "$manifest" ] || cp -p "$manifest" "$work/"
trap 'restore_manifest; rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
check "cmake --install status" 0 $?
doc=$prefix/share/doc/quillory
check "installed files" "bin/quillory share/doc/quillory/README.md share/doc/quillory/changelog.gz \
share/doc/quillory/copyright share/man/man1/quillory.1.gz" \
  "$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort | xargs)"
check "the installed program runs" "$("$build/quillory" --version)" \
  "$("$prefix/bin/quillory" --version)"
check "the manual page is gzip" 0 "$(gzip -t "$prefix/share/man/man1/quillory.1.gz"; echo $?)"
check "the manual page is the built one" "" \
  "$(zcat "$prefix/share/man/man1/quillory.1.gz" | cmp - "$build/man/quillory.1" 2>&1)"
# The README's parts about building, the scripts, tests and cmake, stay out.
for building in scripts/ cmake ctest cpack "<!--" DEVELOPING; do
  check "the installed README does not mention $building" 0 \
    "$(grep -c -F -- "$building" "$doc/README.md")"
done
# What users need stays in.
for heading in "# Quillory" "## Start it" "## Keys" "## On the command line" "## Licence"; do
  check "the installed README has \"$heading\"" 1 "$(grep -c -x -F -- "$heading" "$doc/README.md")"
done
check "the copyright file is the project's" "" \
  "$(cmp "$doc/copyright" "$source_dir/packaging/copyright" 2>&1)"
check "the changelog is the project's, gzipped" "" \
  "$(zcat "$doc/changelog.gz" | cmp - "$source_dir/packaging/changelog" 2>&1)"
check "man finds the installed page" 1 \
  "$(MANPATH="$prefix/share/man" MANWIDTH=80 man quillory 2>/dev/null | grep -c '^NAME$')"

finish
