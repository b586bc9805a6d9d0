#!/usr/bin/env bash
# cpack -G DEB makes quillory_VERSION_ARCH.deb, VERSION being the program's own: unpacked, it
# holds the program without the compiler's .comment section, the manual page, the README
# with instructions for the installed program, the copyright file with the fortune texts'
# notice and the changelog of this version; its Depends names the libraries the program
# needs, and its maintainer is where --help sends bug reports.
#   package_test.sh BUILD-DIR PACKAGE-VERSION
set -uo pipefail
source "$(dirname "$0")/checks.sh"
build=$1
version=$2
arch=$(dpkg --print-architecture)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1)
check "cpack status" 0 $?
deb=$out/quillory_${version}_${arch}.deb
check "the package's name" "$deb" "$(ls "$out"/*.deb 2>/dev/null)"

dpkg-deb -x "$deb" "$out/root"
check "dpkg-deb -x status" 0 $?
doc=$out/root/usr/share/doc/quillory
check "packaged files" "usr/bin/quillory usr/share/doc/quillory/README.md \
usr/share/doc/quillory/changelog.gz usr/share/doc/quillory/copyright \
usr/share/man/man1/quillory.1.gz" \
  "$(cd "$out/root" && find . -type f | sed 's|^\./||' | sort | xargs)"
check "the changelog's latest version is the package's" "$version" \
  "$(zcat "$doc/changelog.gz" | dpkg-parsechangelog -l - -S Version 2>&1)"
check_match "the copyright file is in the machine-readable format" \
  '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' \
  "$(head -1 "$doc/copyright")"
# The fortune packages' BSD notice, from its copyright line to the end of its disclaimer,
# word for word (the copyright format indents it and marks empty lines with ".").
words() { sed -E 's/^ \.$//' | tr -s ' \t\n' '   ' | sed -E 's/^ //; s/ $//'; }
copyright_words=$(words <"$doc/copyright")
for fortune_copyright in /usr/share/doc/fortunes/copyright /usr/share/doc/fortunes-min/copyright; do
  [ -e "$fortune_copyright" ] || continue
  notice=$(sed -n '/^Copyright (c) .* The Regents/,/SUCH DAMAGE\./p' "$fortune_copyright" | words)
  check_match "$fortune_copyright holds a notice" '^Copyright .* SUCH DAMAGE\.$' "$notice"
  check "the copyright file reproduces the notice of $fortune_copyright" yes \
    "$([[ $copyright_words == *"$notice"* ]] && echo yes)"
done
check "the packaged program runs" "$("$build/quillory" --version)" \
  "$("$out/root/usr/bin/quillory" --version)"
check "the package's version is the program's" "quillory $version" \
  "$("$out/root/usr/bin/quillory" --version | head -1)"
check "the program has no .comment section" "" \
  "$(readelf -S -W "$out/root/usr/bin/quillory" | grep -F ' .comment ')"
# The installed README speaks of the installed program, not of a build folder.
check "the installed README says \"man quillory\"" yes \
  "$(grep -q -F '`man quillory`' "$doc/README.md" && echo yes)"
for building in build/ "man -l"; do
  check "the installed README does not mention $building" "" \
    "$(grep -n -F -- "$building" "$doc/README.md")"
done

check "Package" quillory "$(dpkg-deb -f "$deb" Package)"
check "Version" "$version" "$(dpkg-deb -f "$deb" Version)"
check "Architecture" "$arch" "$(dpkg-deb -f "$deb" Architecture)"
check "the maintainer is where --help sends bug reports" \
  "$("$build/quillory" --help | sed -n 's/^Report bugs to: //p')" \
  "$(dpkg-deb -f "$deb" Maintainer | sed -E 's/^.*<(.*)>$/\1/')"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libncursesw6 libcups2 libc6; do
  check_match "Depends names $library" "(^|, )$library( |,|$)" "$depends"
done

finish
