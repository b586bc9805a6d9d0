#!/usr/bin/env bash
# Signals that end the reader in a real terminal: each gives the terminal back first (main
# screen, cursor shown, the modes as before, compared with stty -a) and ends with status
# 128 + the signal; SIGPIPE and SIGXFSZ are ignored and the reader goes on.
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

test_ctrl_backslash
test_deadly_signals
test_ignored_signals
tmux_finish
