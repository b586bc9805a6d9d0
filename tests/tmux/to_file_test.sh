#!/usr/bin/env bash
# T in a real terminal: a new file gets the entry's block, the same name again asks before
# appending, and N leaves the file alone.
# Usage: to_file_test.sh QUILLORY BUILD_DIR
set -u
quillory=$1
source "$(dirname "$0")/lib.sh"

out="$TMUX_LIB_ROOT/out.txt"
bytes() { od -An -tx1 -v "$1" | tr -d ' \n'; }

tmux_start_past_menu -- "$quillory"
# The first text line on the page, without the frame around it.
first_line=""
for ((r = 2; r <= 22; r++)); do
  line=$(tmux_row "$r" | sed 's/^ *│ *//; s/ *│ *$//')
  if [[ -n ${line// /} && $line != *┌* ]]; then first_line=$line; break; fi
done

tmux_send t
tmux_wait_for "Filename to send to: "
check "file name prompt at column 12" "Filename to send to: " "$(tmux_text 12 25 21)"
tmux_type "$out"
tmux_send Enter
tmux_wait_for "Num: 1"
check_true "a new file was created" test -f "$out"
# Two empty lines, then every line after the 8-space margin, each ending with CR LF.
bad=0
n=0
while IFS= read -r line; do
  n=$((n + 1))
  [[ $line == *$'\r' ]] || bad=1
  if ((n <= 2)); then [[ $line == $'\r' ]] || bad=1; else [[ $line == "        "* ]] || bad=1; fi
done <"$out"
check "the block's layout" 0 "$bad"
check_true "the block has the two empty lines and some text" test "$n" -gt 3
check_true "the entry's text is in the file" grep -qF "        $first_line" "$out"
once=$(bytes "$out")

tmux_send t
tmux_wait_for "Filename to send to: "
tmux_send Enter
tmux_wait_for "Append to existing file? (Y/N) Y"
check "question at column 25" "Append to existing file? (Y/N) Y" "$(tmux_text 25 25 32)"
check "cursor on the Y" "55,24" "$(tmux_format '#{cursor_x},#{cursor_y}')"
tmux_send y
tmux_wait_for "Num: 1"
check "Y appends a second block" "$once$once" "$(bytes "$out")"

tmux_send t
tmux_wait_for "Filename to send to: "
tmux_send Enter
tmux_wait_for "Append to existing file? (Y/N) Y"
tmux_send n
tmux_wait_for "Num: 1"
check "N leaves the file as it was" "$once$once" "$(bytes "$out")"

tmux_send t
tmux_wait_for "Filename to send to: "
tmux_type "/nonexistent-folder/x.txt"
tmux_send Enter
tmux_wait_for "Press Esc."
check "a name in a missing folder cannot be created" \
  "Cannot create /nonexistent-folder/x.txt.  Press Esc." "$(tmux_text 15 25 52)"
tmux_send Escape
tmux_wait_for "Num: 1"

tmux_send q
check "exit status" 0 "$(tmux_wait_exit)"
tmux_finish
