#!/usr/bin/env bash
# Keys typed ahead in the reader: taken without drawing a frame for each, they leave the
# screen exactly as typing them one at a time does, for much less output.
# Usage: terminal_typeahead_test.sh QUILLORY BUILD_DIR
set -u
quillory=$1
source "$(dirname "$0")/lib.sh"

# Starts the reader past its menu with the pane's output counted in $TMUX_LIB_RUN_DIR/output.
start_counted() {
  tmux_start_past_menu -- "$quillory"
  tmux_cmd pipe-pane -t "$TMUX_LIB_TARGET" "cat >>'$TMUX_LIB_RUN_DIR/output'"
}

output_bytes() { wc -c <"$TMUX_LIB_RUN_DIR/output"; }

# One at a time: each Down drawn before the next is typed.
start_counted
for ((n = 2; n <= 21; n++)); do
  tmux_send Down
  tmux_wait_for "Num: $n " || tmux_finish
done
one_by_one=$(tmux_visible_screen)
sleep 0.2
one_by_one_bytes=$(output_bytes)
tmux_send q
check "one at a time: exit status" 0 "$(tmux_wait_exit)"

# Typed ahead: the reader is stopped while the keys arrive, so all of them wait at once.
start_counted
kill -STOP "$(tmux_pid)"
tmux_wait_stopped || tmux_finish
tmux_send Down Down Down Down Down Down Down Down Down Down \
  Down Down Down Down Down Down Down Down Down Down
sleep 0.2
tmux_resume
tmux_wait_for "Num: 21 " || tmux_finish
sleep 0.2
check "typed ahead: the same screen" "$one_by_one" "$(tmux_visible_screen)"
ahead_bytes=$(output_bytes)
check_true "typed ahead: at most a third of the output ($ahead_bytes against $one_by_one_bytes)" \
  test $((ahead_bytes * 3)) -le "$one_by_one_bytes"
tmux_send q
check "typed ahead: exit status" 0 "$(tmux_wait_exit)"

tmux_finish
