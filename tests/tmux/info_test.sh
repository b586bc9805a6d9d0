#!/usr/bin/env bash
# The information box in a real 80x25 terminal: its frame, lines and colours, and the screen
# exactly as before once any key closes it, without that key acting as a command.
# Usage: info_test.sh QUILLORY BUILD_DIR
set -u
quillory=$1
source "$(dirname "$0")/lib.sh"

status_row() { tmux_text 1 25 10; }
title="Quillory 1.0 - quotations, aphorisms and definitions"


tmux_start_past_menu -- "$quillory"
tmux_send Down Down
tmux_wait_for "Num: 3 " || tmux_finish
before=$(tmux_visible_screen)

tmux_send i
tmux_wait_for "$title" || tmux_finish
check "blank column left of the frame" " " "$(tmux_cell 10 6)"
check "top-left corner" "┌" "$(tmux_cell 11 6)"
check "top-right corner" "┐" "$(tmux_cell 69 6)"
check "bottom-left corner" "└" "$(tmux_cell 11 19)"
check "bottom-right corner" "┘" "$(tmux_cell 69 19)"
check "blank column right of the frame" " " "$(tmux_cell 70 19)"
check "first line centred on row 8" "$title" "$(tmux_text 14 8 52)"
check "heading at column 29, row 12" "Keys (any key closes this box):" "$(tmux_text 29 12 31)"
check "last key line at column 33, row 16" "P print, T to file, Q quit" "$(tmux_text 33 16 26)"
check "no empty row between the key lines: row 17 the last" "*/S mark, L list, B back, C copy" "$(tmux_text 33 17 32)"
check "box white on blue" "fg=97 bg=44" "$(tmux_colours 10 6)"
check "text white on blue" "fg=97 bg=44" "$(tmux_colours 33 16)"

tmux_send Down
tmux_wait_gone "$title" || tmux_finish
check "Down closes the box and does not step" "Num: 3    " "$(status_row)"
check "screen exactly as before, colours included" "$before" "$(tmux_visible_screen)"

tmux_send i
tmux_wait_for "$title" || tmux_finish
tmux_send q
tmux_wait_gone "$title" || tmux_finish
sleep 0.3
check "q closes the box without quitting" "" "$(cat "$TMUX_LIB_RUN_DIR/status" 2>/dev/null)"
check "screen as before after q" "$before" "$(tmux_visible_screen)"
tmux_send q
check "exit status after q" 0 "$(tmux_wait_exit)"

# A monochrome display: white on black, shown bold.
tmux_start_past_menu -e NO_COLOR=1 -- "$quillory"
before=$(tmux_visible_screen)
tmux_send i
tmux_wait_for "$title" || tmux_finish
check "monochrome box" "fg=default bg=default bold" "$(tmux_style 10 6)"
tmux_send Enter
tmux_wait_gone "$title" || tmux_finish
check "monochrome screen as before" "$before" "$(tmux_visible_screen)"
tmux_send q
check "monochrome exit status" 0 "$(tmux_wait_exit)"

tmux_finish
