#!/usr/bin/env bash
# P in a real terminal against a throwaway CUPS server: the printer receives exactly the
# entry's block (the same bytes T writes), the screen does not change, and a stopped queue
# gives "Printer not ready" with nothing sent.
# Usage: print_test.sh QUILLORY BUILD_DIR
set -u
quillory=$1
here=$(cd "$(dirname "$0")" && pwd)

source "$here/lib.sh"
source "$here/../support/cupsd.sh"
cupsd_setup

reference="$TMUX_LIB_ROOT/reference.txt"

tmux_start_past_menu -e "CUPS_SERVER=$CUPS_SERVER" -e "CUPS_SERVERROOT=$CUPS_SERVERROOT" -- \
  "$quillory"
tmux_send Down
tmux_wait_for "Num: 2 "

# The block as T writes it, for comparison.
tmux_send t
tmux_wait_for "Filename to send to: "
tmux_type "$reference"
tmux_send Enter
tmux_wait_for "Num: 2 "
before=$(tmux_capture)

tmux_send p
job=$(cupsd_wait_job 1)
check_true "the printer received a job" test -n "$job"
check_true "the job holds exactly the entry's block" cmp -s "$reference" "$job"
sleep 0.3
check "the screen did not change" "$before" "$(tmux_capture)"

cupsd_disable
tmux_send p
tmux_wait_for "Printer not ready.  Press Esc."
check "the message is centred" "Printer not ready.  Press Esc." "$(tmux_text 26 25 30)"
cupsd_queue_idle
check "nothing more was sent" 1 "$(cupsd_job_count)"
tmux_send Escape
tmux_wait_for "Num: 2 "

tmux_send q
check "exit status" 0 "$(tmux_wait_exit)"
tmux_finish
