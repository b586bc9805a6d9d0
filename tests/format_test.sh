#!/usr/bin/env bash
# Fails when a C++ file differs from the repository's .clang-format layout, naming each one
# with its differences. The files are the tracked *.cpp and *.h; without a usable git (an
# unpacked copy of the sources) every such file under the source folders.
# Usage: format_test.sh [source root]
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"

if ! command -v clang-format >/dev/null; then
  echo "clang-format is not installed (scripts/setup.sh installs it)"
  exit 1
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find src tests tools bench fuzz -type f \( -name '*.cpp' -o -name '*.h' \) \
                         2>/dev/null | sort)
fi
if ((${#files[@]} == 0)); then
  echo "no C++ files found under $root"
  exit 1
fi
clang-format --dry-run -Werror "${files[@]}"
echo "${#files[@]} files keep to .clang-format"
