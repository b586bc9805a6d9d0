#!/usr/bin/env bash
# P in a real terminal against a print server that stalls: silent, dripping its answer a
# byte every half second (each wait for it shorter than libcups' timeout), or answering
# without end, at the ready test or once the job is under way. Each gives "Printer not
# ready" within 3 s with the keys working again, a job given up is cancelled, and Ctrl-C
# ends the reader at once, leaving none of its processes behind. A server that takes the
# whole entry and then answers nothing more gives "Job sent; the server did not confirm it".
# Usage: print_deadline_test.sh QUILLORY BUILD_DIR
set -u
quillory=$1
here=$(cd "$(dirname "$0")" && pwd)

source "$here/lib.sh"
source "$here/../support/cupsd.sh"
cupsd_setup

not_ready="Printer not ready.  Press Esc."
# jobs_left: how many jobs the server holds that are not completed (a cancelled one is).
jobs_left() { lpstat -o "$CUPSD_QUEUE" 2>/dev/null | wc -l; }

# HOW FROM: how the server stalls and from which request on.
stalls=(
  "silent start"
  "drip start"
  "stream start"
  "drip create"
  "silent document"
)
for row in "${stalls[@]}"; do
  read -r how from <<<"$row"
  what="$how from $from"
  cupsd_start_stalling_proxy "$how" "$from" || {
    fail "$what: the proxy did not start"
    continue
  }
  tmux_start_past_menu -e "CUPS_SERVER=$CUPSD_STALL_SOCKET" \
    -e "CUPS_SERVERROOT=$CUPS_SERVERROOT" -- "$quillory"
  tmux_clock_ms start
  tmux_send p
  tmux_wait_for "$not_ready" 10
  tmux_clock_ms now
  elapsed=$((now - start))
  check_true "$what: \"Printer not ready\" within 3 s (took $elapsed ms)" test "$elapsed" -lt 3000
  tmux_send Escape
  tmux_wait_for "Num: 1 " || continue
  if [[ $from != start ]]; then
    check "$what: the job given up was cancelled" 0 "$(jobs_left)"
  fi

  pid=$(tmux_pid)
  tmux_send p
  # Ctrl-C must come while the reader waits for the server.
  tmux_wait_child
  tmux_clock_ms start
  tmux_send C-c
  check "$what: Ctrl-C while waiting ends the reader" 130 "$(tmux_wait_exit)"
  tmux_ended_ms ended
  elapsed=$((ended - start))
  check_true "$what: Ctrl-C ended it at once (took $elapsed ms)" test "$elapsed" -lt 1000
  check_true "$what: Ctrl-C left none of its processes" \
    tmux_poll 2 eval "! pgrep -g $pid >/dev/null"
  check_true "$what: Ctrl-C restored the terminal modes" tmux_modes_restored
  cupsd_stop_pid "$CUPSD_STALL_PID"
  cancel -a "$CUPSD_QUEUE" 2>/dev/null
done
check "nothing was printed" 0 "$(cupsd_job_count)"

# A server that takes the whole entry and then answers nothing more: P says what is known
# within 3 s, never "Printer not ready", and the entry prints.
cupsd_start_stalling_proxy hang document
tmux_start_past_menu -e "CUPS_SERVER=$CUPSD_STALL_SOCKET" \
  -e "CUPS_SERVERROOT=$CUPS_SERVERROOT" -- "$quillory"
tmux_clock_ms start
tmux_send p
unknown="Job sent; the server did not confirm it.  Press Esc."
tmux_wait_for "$unknown" 10
tmux_clock_ms now
check_true "hang after the document: \"Job sent\" within 3 s (took $((now - start)) ms)" \
  test $((now - start)) -lt 3000
check "hang after the document: the message" "$unknown" "$(tmux_text 15 25 52)"
check_true "hang after the document: the entry printed" cupsd_wait_job 1 20
tmux_send Escape
tmux_wait_for "Num: 1 " && tmux_send q
check "hang after the document: the reader goes on to Q" 0 "$(tmux_wait_exit)"
cupsd_stop_pid "$CUPSD_STALL_PID"
tmux_finish
