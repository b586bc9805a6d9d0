#!/usr/bin/env bash
# P in a real terminal when the printing library cannot be loaded (a libcups.so.2 without
# libcups' functions comes first in LD_LIBRARY_PATH): "Printer not ready", and the reader
# goes on.
# Usage: print_without_cups_test.sh QUILLORY BUILD_DIR
set -u
quillory=$1
source "$(dirname "$0")/lib.sh"

no_cups=$2/tests/no-cups
if [[ ! -e $no_cups/libcups.so.2 ]]; then
  echo "FAIL: no stand-in library at $no_cups" >&2
  exit 1
fi

tmux_start_past_menu -e "LD_LIBRARY_PATH=$no_cups" -- "$quillory"
tmux_send p
tmux_wait_for "Press Esc." || tmux_finish
check "without a usable libcups: the message" "Printer not ready.  Press Esc." \
  "$(tmux_text 26 25 30)"
tmux_send Escape Down
tmux_wait_for "Num: 2 " || tmux_finish
tmux_send q
check "without a usable libcups: the reader goes on to Q" 0 "$(tmux_wait_exit)"
tmux_finish
