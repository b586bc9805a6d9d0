#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds with warnings as errors, and runs every test; then the
# same suite once more under AddressSanitizer and UndefinedBehaviorSanitizer (build-san/),
# and the fuzz targets for a short fixed number of inputs each (build-fuzz/, with clang).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh -DQUILLORY_WERROR=ON -DQUILLORY_BUILD_TESTS=ON -DQUILLORY_BUILD_BENCHMARKS=ON
ctest --test-dir build --output-on-failure -j "$(nproc)"

export UBSAN_OPTIONS=print_stacktrace=1
cmake -S . -B build-san -G Ninja -DQUILLORY_WERROR=ON -DQUILLORY_SANITIZE=ON \
  -DQUILLORY_BUILD_TESTS=ON -DQUILLORY_BUILD_BENCHMARKS=OFF
cmake --build build-san
ctest --test-dir build-san --output-on-failure -j "$(nproc)"

# libFuzzer comes with clang; with another compiler the targets only replay their seeds.
if command -v clang++ >/dev/null; then export CXX=clang++; fi
cmake -S . -B build-fuzz -G Ninja -DQUILLORY_WERROR=ON -DQUILLORY_FUZZ=ON \
  -DQUILLORY_BUILD_TESTS=OFF -DQUILLORY_BUILD_BENCHMARKS=OFF
cmake --build build-fuzz
ctest --test-dir build-fuzz --output-on-failure -j "$(nproc)"
