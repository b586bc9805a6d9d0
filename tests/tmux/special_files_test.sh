#!/usr/bin/env bash
# T in a real terminal with names that are not text files, and under a file-size limit: a
# FIFO or a terminal device gives "Cannot create " at once and the keys still work; past the
# limit the write fails with "File write error", the file keeps what it had, and the reader
# goes on; a file swapped for a link to the terminal while the append question waits gives
# "File write error" with nothing written on the screen.
# Usage: special_files_test.sh QUILLORY BUILD_DIR
set -u
quillory=$1
source "$(dirname "$0")/lib.sh"

# send_to_file NAME: T, the name, Enter.
send_to_file() {
  tmux_send t
  tmux_wait_for "Filename to send to: " || return 1
  tmux_type "$1"
  tmux_send Enter
}

# message: row 25 without the blanks that centre it.
message() { tmux_row 25 | sed 's/^ *//'; }

test_names_that_are_not_text_files() {
  local fifo=$TMUX_LIB_ROOT/pipe name
  mkfifo "$fifo"
  tmux_start_past_menu -- "$quillory"
  for name in "$fifo" /dev/tty; do
    send_to_file "$name" || return
    tmux_wait_for "Press Esc." 2 || return
    check "$name: refused" "Cannot create $name.  Press Esc." "$(message)"
    tmux_send Escape
    tmux_wait_for "Num: 1 " || return
  done
  check_true "the FIFO is left as it was" test -p "$fifo"
  tmux_send C-c
  check "Ctrl-C still ends the reader" 130 "$(tmux_wait_exit)"
  check "Ctrl-C: alternate screen left" 0 "$(tmux_format '#{alternate_on}')"
  check_true "Ctrl-C: terminal modes restored" tmux_modes_restored
}

test_no_room_for_a_new_file() {
  local out=$TMUX_LIB_ROOT/new.txt
  tmux_start_past_menu -- bash -c 'ulimit -f 0 && exec "$0"' "$quillory"
  send_to_file "$out" || return
  tmux_wait_for "Press Esc." || return
  check "ulimit -f 0: the write fails" "File write error.  Press Esc." "$(message)"
  # A file made and not filled goes again: the next T would offer to append to it.
  check "ulimit -f 0: the new file is removed" no "$([[ -e "$out" ]] && echo yes || echo no)"
  tmux_send Escape Down
  tmux_wait_for "Num: 2 " || return
  tmux_send q
  check "ulimit -f 0: the reader went on to Q" 0 "$(tmux_wait_exit)"
}

# The limit is 1024 bytes and the file has 1000: the append stops after 24 bytes.
test_append_across_the_limit() {
  local out=$TMUX_LIB_ROOT/old.txt
  head -c 1000 /dev/zero | tr '\0' e >"$out"
  tmux_start_past_menu -- bash -c 'ulimit -f 1 && exec "$0"' "$quillory"
  send_to_file "$out" || return
  tmux_wait_for "Append to existing file? (Y/N) Y" || return
  tmux_send y
  tmux_wait_for "Press Esc." || return
  check "append past the limit: the write fails" "File write error.  Press Esc." "$(message)"
  check "append past the limit: what fitted was appended" 1024 "$(stat -c %s "$out")"
  check "append past the limit: the old contents are untouched" 1000 \
    "$(head -c 1000 "$out" | tr -cd e | wc -c)"
  check "append past the limit: the block starts after them" "0d0a0d0a" \
    "$(tail -c +1001 "$out" | head -c 4 | od -An -tx1 | tr -d ' \n')"
  tmux_send Escape
  tmux_wait_for "Num: 1 " || return
  tmux_send q
  check "append past the limit: exit status" 0 "$(tmux_wait_exit)"
}

# The block written onto the terminal would scroll the page up from row 25.
test_swapped_for_a_link_to_the_terminal() {
  local out=$TMUX_LIB_ROOT/swapped.txt before
  echo old >"$out"
  tmux_start_past_menu -- "$quillory"
  send_to_file "$out" || return
  tmux_wait_for "Append to existing file? (Y/N) Y" || return
  before=$(tmux_capture | head -n 24)
  rm "$out" && ln -s /dev/tty "$out"
  tmux_send y
  tmux_wait_for "Press Esc." || return
  check "swapped for a link to the terminal: refused" "File write error.  Press Esc." \
    "$(message)"
  check "swapped for a link to the terminal: nothing written on the screen" "$before" \
    "$(tmux_capture | head -n 24)"
  tmux_send Escape
  tmux_wait_for "Num: 1 " || return
  tmux_send q
  check "swapped for a link to the terminal: the reader went on to Q" 0 "$(tmux_wait_exit)"
}

test_names_that_are_not_text_files
test_swapped_for_a_link_to_the_terminal
test_no_room_for_a_new_file
test_append_across_the_limit
tmux_finish
