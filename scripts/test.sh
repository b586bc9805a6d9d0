#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds with warnings as errors, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh -DQUILLORY_WERROR=ON -DQUILLORY_BUILD_TESTS=ON -DQUILLORY_BUILD_BENCHMARKS=ON
ctest --test-dir build --output-on-failure -j "$(nproc)"
