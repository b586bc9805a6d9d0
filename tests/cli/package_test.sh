#!/usr/bin/env bash
# cpack -G DEB makes quillory_VERSION_ARCH.deb: unpacked, it holds the program, the manual
# page and the README, and its Depends names the libraries the program needs.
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
check "packaged files" \
  "usr/bin/quillory usr/share/doc/quillory/README.md usr/share/man/man1/quillory.1.gz" \
  "$(cd "$out/root" && find . -type f | sed 's|^\./||' | sort | xargs)"
check "the packaged program runs" "$("$build/quillory" --version)" \
  "$("$out/root/usr/bin/quillory" --version)"

check "Package" quillory "$(dpkg-deb -f "$deb" Package)"
check "Version" "$version" "$(dpkg-deb -f "$deb" Version)"
check "Architecture" "$arch" "$(dpkg-deb -f "$deb" Architecture)"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libncursesw6 libcups2 libc6; do
  check_match "Depends names $library" "(^|, )$library( |,|$)" "$depends"
done

finish
