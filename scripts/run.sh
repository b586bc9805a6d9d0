#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds, and starts the program (arguments go to it).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
exec build/quillory "$@"
