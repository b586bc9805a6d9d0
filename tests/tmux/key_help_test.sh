#!/usr/bin/env bash
# The help window of F1 and ? in a real terminal, over the entry page and over the section
# menu, at 80x25 and at 80x24 (where row 1 is left out): it lists every key, the field
# editing keys and Ctrl-L among them, and any key closes it with every cell as before,
# without acting.
# Usage: key_help_test.sh QUILLORY BUILD_DIR
set -u
quillory=$1
source "$(dirname "$0")/lib.sh"

title="Keys - any key closes this window"
menu_title="- Quillory (1.0) -"

# open_help f1|?: opens the window and waits for it.
open_help() {
  if [[ $1 == f1 ]]; then tmux_send F1; else tmux_type '?'; fi
  tmux_wait_for "$title" || tmux_finish
}

# The pane's characters as they are, and then its look (characters and colours) after a
# Ctrl-L repaint: ncurses blanks a run of cells either by writing spaces or by erasing them
# in their colour, and tmux's capture leaves erased cells at the end of a row out, so only
# a screen drawn afresh from the program's cells compares colour for colour.
screen_look() {
  tmux_capture
  tmux_send C-l
  sleep 0.3
  tmux_visible_screen
}

# help_round WHERE KEY-TO-OPEN KEY-TO-CLOSE: the window over the screen as it is, its
# content, then the screen exactly as before once KEY-TO-CLOSE closes it.
help_round() {
  local where=$1 open=$2 close=$3 before screen line
  before=$(screen_look)
  open_help "$open"
  screen=$(tmux_capture)
  for line in "Left, Right  move the cursor" "Home, End    to the start / end" \
    "Backspace    delete to the left" "Del          delete at the cursor" \
    "Ins          insert / overwrite" "Enter, Up, Down accept the text" \
    "Esc          cancel, text as before" "Ctrl-L     repaint the screen" \
    "G, L   Find: all, or this section" "Y, N   To file: append, or not" \
    "M          section menu" "Enter, Q   jump to that section" "F1, ?      help on the keys"; do
    check "$where, $open: lists \"$line\"" yes "$([[ $screen == *"$line"* ]] && echo yes)"
  done
  check "$where, $open: white on blue" "fg=97 bg=44" "$(tmux_colours 2 "$top")"
  tmux_send "$close"
  tmux_wait_gone "$title" || tmux_finish
  check "$where, $open, closed by $close: every cell as before" "$before" "$(screen_look)"
}

status_now() { tmux_capture | grep -o 'Num: *[0-9]*'; }
status_is_not() { [[ $(status_now) != "$1" ]]; }

for size in 80x25 80x24; do
  # The window sits on grid rows 2..25, which a 24-row terminal shows as rows 1..24.
  if [[ $size == 80x24 ]]; then top=1 bottom=24; else top=2 bottom=25; fi
  tmux_start -s "$size" -- "$quillory"
  tmux_wait_for "$menu_title" || tmux_finish
  # In the menu the bar moves, the window comes and goes over it, and Enter still jumps
  # from where the bar is.
  tmux_send Down
  tmux_wait_for "►  Men and women" || tmux_finish
  help_round "$size menu" f1 Enter
  help_round "$size menu" '?' Escape
  check "$size menu: still open" yes "$(tmux_shows "$menu_title" && echo yes)"
  tmux_send Enter
  tmux_wait_gone "$menu_title" || tmux_finish
  tmux_wait_for "Men and women" || tmux_finish

  tmux_wait_for "Num: " || tmux_finish
  status=$(status_now)
  tmux_send Down
  tmux_poll 10 status_is_not "$status" || fail "Down did not step"
  status=$(status_now)
  help_round "$size page" f1 q
  help_round "$size page" '?' Down
  help_round "$size page" f1 m
  check "$size page: the closing keys did not act" "$status" "$(tmux_capture | grep -o 'Num: *[0-9]*')"

  open_help f1
  check "$size: the window's top on row $top" "┌" "$(tmux_cell 2 "$top")"
  check "$size: the window's bottom on row $bottom" "└" "$(tmux_cell 2 "$bottom")"
  check_true "$size: the title on the top row" tmux_shows "─ $title ─"
  tmux_send x
  tmux_wait_gone "$title" || tmux_finish
  tmux_send q
  check "$size: exit status" 0 "$(tmux_wait_exit)"
done

tmux_finish
