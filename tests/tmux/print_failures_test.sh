#!/usr/bin/env bash
# P in a real terminal when the print server fails: frozen, it gives "Printer not ready"
# within 3 s and Ctrl-C ends the reader while it waits; dying part way through the job, it
# gives "Printer not ready" and nothing is printed.
# Usage: print_failures_test.sh QUILLORY BUILD_DIR
set -u
quillory=$1
here=$(cd "$(dirname "$0")" && pwd)

source "$here/lib.sh"
source "$here/../support/cupsd.sh"
cupsd_setup

not_ready="Printer not ready.  Press Esc."

# start_reader SERVER: the reader past its menu, printing through SERVER.
start_reader() {
  tmux_start_past_menu -e "CUPS_SERVER=$1" -e "CUPS_SERVERROOT=$CUPS_SERVERROOT" -- "$quillory"
}

test_frozen_server() {
  local start now ended elapsed
  start_reader "$CUPS_SERVER"
  check_true "frozen server: cupsd stopped" cupsd_freeze
  tmux_clock_ms start
  tmux_send p
  tmux_wait_for "$not_ready" 10
  tmux_clock_ms now
  elapsed=$((now - start))
  check_true "frozen server: \"Printer not ready\" within 3 s (took $elapsed ms)" \
    test "$elapsed" -lt 3000
  tmux_send Escape
  tmux_wait_for "Num: 1 " || return
  check "frozen server: the keys work again" "Num: 1" "$(tmux_text 1 25 6)"

  tmux_send p
  # Ctrl-C must come while the reader waits for the server.
  tmux_wait_child
  tmux_clock_ms start
  tmux_send C-c
  check "Ctrl-C while waiting for the server: exit status" 130 "$(tmux_wait_exit)"
  tmux_ended_ms ended
  elapsed=$((ended - start))
  kill -CONT "$CUPSD_PID"
  check_true "Ctrl-C while waiting: ended at once (took $elapsed ms)" test "$elapsed" -lt 1000
  check "Ctrl-C while waiting: alternate screen left" 0 "$(tmux_format '#{alternate_on}')"
  check_true "Ctrl-C while waiting: terminal modes restored" tmux_modes_restored
}

test_server_dies_during_the_job() {
  local cut
  for cut in document data; do
    cupsd_start_dying_proxy "$cut"
    start_reader "$CUPSD_PROXY_SOCKET"
    tmux_send p
    tmux_wait_for "$not_ready" 5
    check "the server dies at the $cut step: the message" "$not_ready" "$(tmux_text 26 25 30)"
    tmux_send Escape
    tmux_wait_for "Num: 1 " || return
    tmux_send q
    check "the server dies at the $cut step: the reader goes on to Q" 0 "$(tmux_wait_exit)"
    cupsd_stop_pid "$CUPSD_PROXY_PID"
    cancel -a "$CUPSD_QUEUE" 2>/dev/null
  done
  check "the dying server: nothing was printed" 0 "$(cupsd_job_count)"
}

test_frozen_server
test_server_dies_during_the_job
tmux_finish
