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

# The first two entries that hold "elephant", and their lines that hold it, as --find
# gives them ("NUMBER: LINE").
mapfile -t found < <("$quillory" --find elephant | head -2)
first=${found[0]%%:*}
first_line=${found[0]#*: }
second=${found[1]%%:*}
second_line=${found[1]#*: }

# row_of TEXT: the row of the entry page that shows TEXT (0 when none does).
row_of() {
  local row
  for row in $(seq 2 24); do
    [[ $(tmux_row "$row") == *"$1"* ]] && { echo "$row"; return; }
  done
  echo 0
}

# The match itself inside a found line, in its own case: F matches a..z with their capitals.
match_in() {
  local lower=${1,,} prefix
  prefix=${lower%%elephant*}
  echo "${1:${#prefix}:8}"
}

tmux_start_past_menu -- "$quillory"

# F, typed in lower case, global: the first entry that holds "elephant", marked.
tmux_send f
tmux_wait_for "Text to find: " || tmux_finish
tmux_type "elephant"
tmux_send Enter
tmux_wait_for "<G>lobal or <L>ocal search? G" || tmux_finish
check "cursor on the range letter" "52 24" "$(tmux_format '#{cursor_x} #{cursor_y}')"
tmux_send Enter
tmux_wait_for "Num: $first " || tmux_finish
text=$(echo "$first_line" | sed 's/^ *//')
row=$(row_of "$text")
check_true "the found line is on the page" test "$row" -gt 0
match=$(match_in "$text")
column=$(column_of "$row" "$match")
check "marked text keeps its characters" "$match" "$(tmux_text "$column" "$row" 8)"
check "first marked cell (black on cyan)" "fg=30 bg=46" "$(tmux_style "$column" "$row")"
check "last marked cell (black on cyan)" "fg=30 bg=46" "$(tmux_style $((column + 7)) "$row")"
check_true "the cell after the match is not marked" \
  test "$(tmux_style $((column + 8)) "$row")" != "fg=30 bg=46"
check_true "the cell before the match is not marked" \
  test "$(tmux_style $((column - 1)) "$row")" != "fg=30 bg=46"
check "status bar back after a match" "Num: $first " "$(status_row)"

# R: the next entry holding the text.
tmux_send r
tmux_wait_for "Num: $second " || tmux_finish
text=$(echo "$second_line" | sed 's/^ *//')
row=$(row_of "$text")
check_true "the repeated match is on the page" test "$row" -gt 0
column=$(column_of "$row" "$(match_in "$text")")
check "repeated match marked" "fg=30 bg=46" "$(tmux_style "$column" "$row")"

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
check "status bar back after the failure, entry unchanged" "Num: $second " "$(status_row)"

tmux_send q
check "exit status after q" 0 "$(tmux_wait_exit)"
tmux_finish
