#!/usr/bin/env bash
# Signals that end the reader in a real terminal: each gives the terminal back first (main
# screen, cursor shown, the modes as before, compared with stty -a) and ends with status
# 128 + the signal, also while output is stopped by Ctrl-S; SIGPIPE and SIGXFSZ are ignored
# and the reader goes on; after a SIGSTOP from outside and fg, the reader has its own modes
# back and repaints.
# Usage: signals_test.sh QUILLORY BUILD_DIR
set -u
quillory=$1
source "$(dirname "$0")/lib.sh"

# start_noting_modes: starts the reader past its menu, with `stty -a` saved just before.
start_noting_modes() {
  rm -f "$TMUX_LIB_ROOT/stty-a.before"
  tmux_start_past_menu -- sh -c 'stty -a >"$0"; exec "$1"' "$TMUX_LIB_ROOT/stty-a.before" \
    "$quillory"
}

# check_given_back WHAT: the terminal is as it was before the reader started.
check_given_back() {
  check "$1: alternate screen left" 0 "$(tmux_format '#{alternate_on}')"
  check "$1: cursor shown" 1 "$(tmux_format '#{cursor_flag}')"
  check "$1: stty -a as before" "$(cat "$TMUX_LIB_ROOT/stty-a.before")" \
    "$(stty -a -F "$(tmux_format '#{pane_tty}')")"
}

test_ctrl_backslash() {
  start_noting_modes
  tmux_send 'C-\'
  check "Ctrl-\\: exit status" 131 "$(tmux_wait_exit)"
  check_given_back "Ctrl-\\"
}

test_deadly_signals() {
  local name status
  while read -r name status; do
    start_noting_modes
    kill "-$name" "$(tmux_pid)"
    check "SIG$name: exit status" "$status" "$(tmux_wait_exit)"
    check_given_back "SIG$name"
  done <<'EOF_TABLE'
QUIT 131
USR1 138
USR2 140
ALRM 142
VTALRM 154
PROF 155
TERM 143
EOF_TABLE
}

test_ignored_signals() {
  local name
  start_noting_modes
  for name in PIPE XFSZ; do
    kill "-$name" "$(tmux_pid)"
  done
  tmux_send Down
  tmux_wait_for "Num: 2 " || return
  tmux_send q
  check "after SIGPIPE and SIGXFSZ the reader goes on to Q" 0 "$(tmux_wait_exit)"
  check_given_back "Q after SIGPIPE and SIGXFSZ"
}

# Stopped from outside (SIGSTOP runs nothing in the reader) and continued by fg in an
# interactive shell, whose line editor leaves the terminal in the shell's cooked modes, the
# reader puts its own modes back and repaints: a Down moves at once, without an Enter and
# without echoing, and the screen is the page as drawn afresh.
test_stop_from_outside() {
  local shell_pid reader_pid page_two
  tmux_start -e HISTFILE=/dev/null -- bash --norc --noprofile -i
  tmux_type "PS1='shell> '"
  tmux_send Enter
  tmux_wait_for "shell> " || return
  tmux_type "$quillory"
  tmux_send Enter
  tmux_wait_for "- Quillory (1.0) -" || return
  tmux_send Escape
  tmux_send Down
  tmux_wait_for "Num: 2 " || return
  page_two=$(tmux_capture)
  tmux_send Up
  tmux_wait_for "Num: 1 " || return
  shell_pid=$(tmux_pid)
  reader_pid=$(pgrep -P "$shell_pid")
  kill -STOP "$reader_pid"
  tmux_wait_for "Stopped" || return
  tmux_type "fg"
  tmux_send Enter
  sleep 0.5
  tmux_send Down
  tmux_poll 5 tmux_shows "Num: 2 "
  sleep 0.3
  check "after SIGSTOP and fg, a Down moves without Enter and the page is whole" "$page_two" \
    "$(tmux_capture)"
  tmux_send q
  tmux_type 'echo "status $?"'
  tmux_send Enter
  check_true "after SIGSTOP and fg, Q quits with status 0" tmux_poll 5 tmux_shows "status 0"
}

# With output stopped by Ctrl-S, idle or in the middle of drawing a page, SIGTERM still ends
# the reader within a second, and the terminal is given back.
test_term_with_output_stopped() {
  local while started ended
  for while in idle drawing; do
    start_noting_modes
    tmux_send C-s
    sleep 0.2
    if [[ $while == drawing ]]; then
      tmux_send Down
      sleep 0.3
    fi
    tmux_clock_ms started
    kill -TERM "$(tmux_pid)"
    check "Ctrl-S, $while, SIGTERM: exit status" 143 "$(tmux_wait_exit 5)"
    tmux_ended_ms ended
    check_true "Ctrl-S, $while, SIGTERM: ended within a second ($((ended - started)) ms)" \
      test $((ended - started)) -lt 1000
    check_given_back "Ctrl-S, $while, SIGTERM"
  done
}

test_ctrl_backslash
test_deadly_signals
test_ignored_signals
test_stop_from_outside
test_term_with_output_stopped
tmux_finish
