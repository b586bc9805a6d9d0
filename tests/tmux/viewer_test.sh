#!/usr/bin/env bash
# The reader in a real 80x25 terminal: the menu at start, Esc, paging, the menu again, Q.
# Usage: viewer_test.sh QUILLORY BUILD_DIR
set -u
quillory=$1
source "$(dirname "$0")/lib.sh"

status_row() { tmux_text 1 25 9; }

tmux_start -- "$quillory"
tmux_wait_for "- Quillory (1.0) -" || tmux_finish
check "menu window's upper rule" "▀" "$(tmux_cell 14 5)"
check "bar marker on item 1" "►" "$(tmux_cell 20 10)"
check "first item" "Assorted quotes from various sources" "$(tmux_text 23 10 36)"
check "top bar keys" "<I>nfo, <M>enu" "$(tmux_text 66 1 14)"
check "status bar at start" "Num: 1   " "$(status_row)"
check "status bar arrows" "↑/↓" "$(tmux_text 12 25 3)"
check "status bar colours (black on light grey)" "fg=30 bg=47" "$(tmux_style 1 25)"
check "menu bar text colours (white on red)" "fg=97 bg=41" "$(tmux_style 21 10)"

tmux_send Escape
tmux_wait_gone "- Quillory (1.0) -"
check "title line of section 1" "- Assorted quotes from various sources -" "$(tmux_text 21 23 40)"
tmux_send Down
tmux_wait_for "Num: 2 "
tmux_send End
tmux_wait_for "Num: 5049"
check "title line of the last section" "- The thinking man's dictionary -" "$(tmux_text 24 23 33)"
tmux_send Down
sleep 0.2
check "Down at the last entry stays" "Num: 5049" "$(status_row)"

tmux_send m
tmux_wait_for "- Quillory (1.0) -"
tmux_send Down Down Enter
tmux_wait_gone "- Quillory (1.0) -"
check "Enter on item 3 jumps to its first entry" "Num: 3197" "$(status_row)"
check "title of section 3" "- Some words of my own on men and women -" "$(tmux_text 20 23 41)"

tmux_send q
check "exit status after q" 0 "$(tmux_wait_exit)"
check_true "terminal modes restored" tmux_modes_restored
check "alternate screen left" 0 "$(tmux_format '#{alternate_on}')"

# Without colours the menu's ground is the page's: a frame of lines shows where the menu
# ends, beside entry 1's frame and text, which stay.
for setting in NO_COLOR=1 TERM=xterm-mono; do
  tmux_start -e "$setting" -- "$quillory"
  tmux_wait_for "- Quillory (1.0) -" || tmux_finish
  check "$setting: the menu's frame, its corners and joins" "▀|││├┤└─┘" \
    "$(tmux_cell 14 5)|$(tmux_cell 14 6)$(tmux_cell 66 20)$(tmux_cell 14 8)$(tmux_cell 66 8)$(
      tmux_text 14 21 2)$(tmux_cell 66 21)"
  check "$setting: entry 1's frame beside the menu" "┌──|──┐" \
    "$(tmux_text 2 8 3)|$(tmux_text 76 8 3)"
  tmux_send Escape
  tmux_wait_gone "- Quillory (1.0) -"
  tmux_send q
  check "$setting: exit status" 0 "$(tmux_wait_exit)"
done

# Without colours: the bars in reverse video.
tmux_start_past_menu -e NO_COLOR=1 -- "$quillory" -B
check "status bar in reverse video" "fg=default bg=default reverse" "$(tmux_style 1 25)"
tmux_send Q
check "exit status after Q" 0 "$(tmux_wait_exit)"

# On a terminal too small for the grid, the request fits the width with its ways out, and q
# or Esc quits there (in the menu the reader opens with, they would jump or stay).
for key in q Escape; do
  tmux_start -s 40x10 -- "$quillory"
  tmux_wait_for "Please enlarge" || tmux_finish
  check "40x10: the request wrapped to the width" \
    "Please enlarge the terminal to 80x24|(now 40x10). Q, Esc or Ctrl-C quits." \
    "$(tmux_row 1)|$(tmux_row 2)"
  tmux_send "$key"
  check "40x10: exit status after $key" 0 "$(tmux_wait_exit)"
  check_true "40x10: terminal modes restored after $key" tmux_modes_restored
done

# Terminals without an alternate screen: quitting clears the screen, and the shell's prompt
# (the wrapper's line here) comes at its top, not on the status bar the reader left.
for term in vt100 linux; do
  tmux_start_past_menu -e TERM=$term -- "$quillory"
  tmux_send q
  check "$term: exit status after q" 0 "$(tmux_wait_exit)"
  tmux_wait_for "[exit 0]" || tmux_finish
  check "$term: only the prompt on the screen, at the top" "[exit 0]|[exit 0]" \
    "$(tmux_capture | sed '/^ *$/d')|$(tmux_row 1)"
done

tmux_finish
