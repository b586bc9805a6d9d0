#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds with warnings as errors, and runs every test; then the
# same suite once more under AddressSanitizer and UndefinedBehaviorSanitizer (build-san/),
# and the fuzz targets for a short fixed number of inputs each (build-fuzz/, with clang).
# The corpus builder runs once, in build/; the other two builds compile its collection.
set -euo pipefail
cd "$(dirname "$0")/.."
# took WHAT: how long the step just done took, and the whole command so far.
step_start=$SECONDS
took() {
  echo "test.sh: $1 took $((SECONDS - step_start)) s ($SECONDS s in all)"
  step_start=$SECONDS
}
bash scripts/setup.sh
took "setup"
bash scripts/build.sh -DQUILLORY_WERROR=ON -DQUILLORY_BUILD_TESTS=ON -DQUILLORY_BUILD_BENCHMARKS=ON
took "build/"
ctest --test-dir build --output-on-failure -j "$(nproc)"
took "the suite in build/"

export UBSAN_OPTIONS=print_stacktrace=1
cmake -S . -B build-san -G Ninja -DQUILLORY_WERROR=ON -DQUILLORY_SANITIZE=ON \
  -DQUILLORY_BUILD_TESTS=ON -DQUILLORY_BUILD_BENCHMARKS=OFF -DQUILLORY_COLLECTION_FROM="$PWD/build"
cmake --build build-san
took "build-san/"
ctest --test-dir build-san --output-on-failure -j "$(nproc)"
took "the suite in build-san/"

# libFuzzer comes with clang; with another compiler the targets only replay their seeds.
if command -v clang++ >/dev/null; then export CXX=clang++; fi
cmake -S . -B build-fuzz -G Ninja -DQUILLORY_WERROR=ON -DQUILLORY_FUZZ=ON \
  -DQUILLORY_BUILD_TESTS=OFF -DQUILLORY_BUILD_BENCHMARKS=OFF -DQUILLORY_COLLECTION_FROM="$PWD/build"
cmake --build build-fuzz
took "build-fuzz/"
ctest --test-dir build-fuzz --output-on-failure -j "$(nproc)"
took "the fuzz targets"
