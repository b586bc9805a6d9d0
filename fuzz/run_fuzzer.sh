#!/usr/bin/env bash
# Runs a libFuzzer target from its seed inputs, keeping what it learns in a fresh folder so
# the seeds in the source tree are never written to; a crashing input is kept in the
# working directory (crash-*, timeout-*) and printed as a reproduction command.
# Usage: run_fuzzer.sh FUZZER SEED-FOLDER [LIBFUZZER-OPTION]...
set -uo pipefail
fuzzer=$1
seeds=$2
shift 2
work=$(mktemp -d "${TMPDIR:-/tmp}/quillory-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$fuzzer" -timeout=20 -print_final_stats=1 "$@" "$work" "$seeds"
status=$?
if ((status != 0)); then
  echo "fuzzer failed (status $status); rerun one input with: $fuzzer INPUT-FILE" >&2
fi
exit "$status"
