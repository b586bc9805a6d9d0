#!/usr/bin/env bash
# The text search in a real 80x25 terminal: F finds and marks, R repeats, and a search for
# a text that occurs nowhere shows its failure message for a moment.
# Usage: search_test.sh QUILLORY BUILD_DIR
set -u
quillory=$1
source "$(dirname "$0")/lib.sh"

status_row() { tmux_text 1 25 9; }

# column_of ROW TEXT: the column where TEXT first starts on ROW (0 when it is not there).
column_of() {
  local line prefix
  line=$(tmux_row "$1")
  [[ $line == *"$2"* ]] || { echo 0; return; }
  prefix=${line%%"$2"*}
  echo $((${#prefix} + 1))
}

tmux_start_past_menu -- "$quillory"

# F, typed in lower case, global: entry 297 holds "elephants" on its second line (row 12).
tmux_send f
tmux_wait_for "Text to find: " || tmux_finish
tmux_type "elephant"
tmux_send Enter
tmux_wait_for "<G>lobal or <L>ocal search? G" || tmux_finish
check "cursor on the range letter" "52 24" "$(tmux_format '#{cursor_x} #{cursor_y}')"
tmux_send Enter
tmux_wait_for "Num: 297 " || tmux_finish
column=$(column_of 12 "elephants are stampeding")
check_true "the found line is on row 12" test "$column" -gt 0
check "marked text keeps its characters" "elephant" "$(tmux_text "$column" 12 8)"
check "first marked cell (black on cyan)" "fg=30 bg=46" "$(tmux_style "$column" 12)"
check "last marked cell (black on cyan)" "fg=30 bg=46" "$(tmux_style $((column + 7)) 12)"
check_true "the cell after the match is not marked" \
  test "$(tmux_style $((column + 8)) 12)" != "fg=30 bg=46"
check_true "the cell before the match is not marked" \
  test "$(tmux_style $((column - 1)) 12)" != "fg=30 bg=46"
check "status bar back after a match" "Num: 297 " "$(status_row)"

# R: the next entry holding the text, with "elephant" on the third of its four lines (row 12).
tmux_send r
tmux_wait_for "Num: 1379 " || tmux_finish
column=$(column_of 12 "elephant biology")
check_true "the repeated match is on row 12" test "$column" -gt 0
check "repeated match marked" "fg=30 bg=46" "$(tmux_style "$column" 12)"

# A text that occurs nowhere: the first typed key replaces the offered "elephant".
tmux_send f
tmux_wait_for "Text to find: elephant" || tmux_finish
tmux_type "zqxjkv"
tmux_send Enter
tmux_wait_for "<G>lobal or <L>ocal search?" || tmux_finish
tmux_send Enter
tmux_wait_for "- Global search unsuccessful -" 5 || tmux_finish
check "failure message centred" "- Global search unsuccessful -" "$(tmux_text 26 25 30)"
check "failure message in yellow on black" "fg=93 bg=40" "$(tmux_style 26 25)"
tmux_wait_gone "- Global search unsuccessful -" 5
check "status bar back after the failure, entry unchanged" "Num: 1379" "$(status_row)"

tmux_send q
check "exit status after q" 0 "$(tmux_wait_exit)"
tmux_finish
