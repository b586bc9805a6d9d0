#!/usr/bin/env bash
# cpack -G DEB makes quillory_VERSION_ARCH.deb, VERSION being the program's own: unpacked, it
# holds the program without the compiler's .comment section, the manual page, the README
# with instructions for the installed program, the copyright file with the fortune texts'
# notice and source paths that exist, and the changelog of this version; its Depends names
# the libraries the program needs, and its maintainer is where --help sends bug reports.
#   package_test.sh BUILD-DIR PACKAGE-VERSION SOURCE-DIR
set -uo pipefail
source "$(dirname "$0")/checks.sh"
build=$1
version=$2
source_dir=$3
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
# The copyright file's Files: fields name files of the source, as paths from its root: each
# pattern there matches a file, and the fortune texts' stanza (BSD-3-clause) names exactly
# the book's files taken from the fortune files, texts/NN-NAME but the own ones.
files_patterns() {
  awk 'function flush(  n, i, p) {
         n = split(files, p, /[ \t]+/)
         for (i = 1; i <= n; i++) if (p[i] != "") print licence "\t" p[i]
         files = ""; licence = ""; in_files = 0
       }
       /^$/ { flush(); next }
       /^Files:/ { files = substr($0, 7); in_files = 1; next }
       /^[ \t]/ && in_files { files = files " " $0; next }
       { in_files = 0 }
       /^License:/ { licence = $2 }
       END { flush() }' "$1"
}
patterns=$(files_patterns "$doc/copyright")
check_match "the copyright file has Files: fields" '.' "$patterns"
while IFS=$'\t' read -r licence pattern; do
  check "the copyright file's Files: pattern $pattern ($licence) matches a file of the source" yes \
    "$(cd "$source_dir" && compgen -G "$pattern" >/dev/null && echo yes)"
done <<<"$patterns"
check "the fortune texts' stanza names the book's fortune files" \
  "$(cd "$source_dir" && compgen -G 'texts/[0-9][0-9]-*' | grep -v -e '-own-' | sort | xargs)" \
  "$(awk -F '\t' '$1 == "BSD-3-clause" { print $2 }' <<<"$patterns" | sort | xargs)"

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
