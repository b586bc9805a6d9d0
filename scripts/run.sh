#!/usr/bin/env bash
# Sets up a Debian 12 machine with what building and running need, builds only the program,
# and starts it in this terminal (arguments go to it).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh run
bash scripts/build.sh -DQUILLORY_BUILD_TESTS=OFF -DQUILLORY_BUILD_BENCHMARKS=OFF
if [ -t 0 ] && [ -t 1 ]; then
  exec build/quillory "$@"
fi
echo "Built build/quillory; start it in a terminal with: build/quillory"
