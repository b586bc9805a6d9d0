#!/usr/bin/env bash
# Installs the Debian 12 packages that are missing: with "run", only what building and
# running the program need; otherwise also what the tests and benchmarks need.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config   # compiler and build
  libncurses-dev                     # ncursesw: the terminal screen and keyboard
  libcups2-dev                       # libcups: printing
)
[ "${1:-}" = run ] || packages+=(
  fortunes fortunes-min              # the book's sources, for its provenance and originality tests
  libgtest-dev                       # GoogleTest: unit tests
  libbenchmark-dev                   # Google Benchmark: bench/
  tmux                               # whole-program tests in a real terminal
  clang-format                       # the layout check of every C++ file
  cups cups-client                   # a throwaway print server for the printing test
  python3                            # the stand-in printer and the failing servers in that test
  groff-base man-db                  # rendering the manual page with its warnings
  dpkg-dev file                      # dpkg-shlibdeps and file, for cpack's Debian package
  lintian                            # Debian's checks of the built package
  hunspell hunspell-en-us hunspell-en-gb  # the spelling test of the book
  clang libclang-rt-14-dev           # clang's libFuzzer and sanitizer runtimes: the fuzz targets
  fortune-mod                        # fortune and strfile: the yardstick of the --file benchmark
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
fi
