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
# suite DIR: runs the tests of DIR side by side, one line for each as it ends (CTest's lines
# for tests starting are left out), and after a failure the whole output of every test that
# failed, from CTest's log, so that it stands at the end and not among hundreds of lines.
suite() {
  local status=0
  ctest --test-dir "$1" -j "$(nproc)" | sed -u '/^ *Start  *[0-9][0-9]*: /d' || status=$?
  if ((status != 0)) && [[ -f $1/Testing/Temporary/LastTest.log ]]; then
    echo "test.sh: the output of each test that failed in $1:"
    awk '/^[0-9]+\/[0-9]+ Testing: / || /^End testing: / {
           if (failed) printf "%s", block
           block = ""; failed = 0
         }
         { block = block $0 "\n" }
         $0 == "Test Failed." { failed = 1 }' "$1/Testing/Temporary/LastTest.log"
  fi
  return "$status"
}
bash scripts/setup.sh
took "setup"
bash scripts/build.sh -DQUILLORY_WERROR=ON -DQUILLORY_BUILD_TESTS=ON -DQUILLORY_BUILD_BENCHMARKS=ON
took "build/"
suite build
took "the suite in build/"

export UBSAN_OPTIONS=print_stacktrace=1
cmake -S . -B build-san -G Ninja -DQUILLORY_WERROR=ON -DQUILLORY_SANITIZE=ON \
  -DQUILLORY_BUILD_TESTS=ON -DQUILLORY_BUILD_BENCHMARKS=OFF -DQUILLORY_COLLECTION_FROM="$PWD/build"
cmake --build build-san
took "build-san/"
suite build-san
took "the suite in build-san/"

# libFuzzer comes with clang; with another compiler the targets only replay their seeds.
if command -v clang++ >/dev/null; then export CXX=clang++; fi
cmake -S . -B build-fuzz -G Ninja -DQUILLORY_WERROR=ON -DQUILLORY_FUZZ=ON \
  -DQUILLORY_BUILD_TESTS=OFF -DQUILLORY_BUILD_BENCHMARKS=OFF -DQUILLORY_COLLECTION_FROM="$PWD/build"
cmake --build build-fuzz
took "build-fuzz/"
suite build-fuzz
took "the fuzz targets"
