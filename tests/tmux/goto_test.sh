#!/usr/bin/env bash
# Go to in a real 80x25 terminal: the prompt and its field, jumps by decimal and "$" numbers,
# the text kept between uses, the invalid-number message and the keys it swallows, Esc.
# Usage: goto_test.sh QUILLORY BUILD_DIR
set -u
quillory=$1
source "$(dirname "$0")/lib.sh"

status_row() { tmux_text 1 25 10; }
invalid="Invalid number - must be in the range 1..5049.  Press Esc."

tmux_start_past_menu -- "$quillory"

tmux_send g
tmux_wait_for "Entry number to go to" || tmux_finish
check "prompt and field" "Entry number to go to (1..5049): 1...." "$(tmux_text 20 25 38)"
check "nothing left of the prompt" "" "$(tmux_text 1 25 19 | tr -d ' ')"
check "prompt white on black" "fg=97 bg=40" "$(tmux_colours 20 25)"
check "field white on blue" "fg=97 bg=44" "$(tmux_colours 53 25)"
check "cursor just after the 1 (column 54, row 25)" "53 24 1" \
  "$(tmux_format '#{cursor_x} #{cursor_y} #{cursor_flag}')"
tmux_type 12
tmux_wait_for "12..." || tmux_finish
tmux_send Enter
tmux_wait_for "Num: 12 " || tmux_finish
check "typed number replaces the 1 and jumps" "Num: 12   " "$(status_row)"
check "cursor hidden again" 0 "$(tmux_format '#{cursor_flag}')"

tmux_send g
tmux_wait_for "(1..5049): 12..." || tmux_finish
tmux_send Home
tmux_type 3
tmux_send Enter
tmux_wait_for "Num: 312 " || tmux_finish
check "Home then a digit inserts" "Num: 312  " "$(status_row)"

tmux_send g
tmux_wait_for "Entry number to go to" || tmux_finish
tmux_type '$1F'
tmux_send Enter
tmux_wait_for "Num: 31 " || tmux_finish
check "hexadecimal number" "Num: 31   " "$(status_row)"

tmux_send g
tmux_wait_for '(1..5049): $1F..' || tmux_finish
tmux_type 99
tmux_send Escape
tmux_wait_for "Num: 31 " || tmux_finish
check "Esc on a valid text: no jump, status bar back" "Num: 31   " "$(status_row)"

tmux_send g
tmux_wait_for '(1..5049): $1F..' || tmux_finish
tmux_type 5050
tmux_send Enter
tmux_wait_for "$invalid" || tmux_finish
check "invalid-number message centred" "$invalid" "$(tmux_text 12 25 58)"
check "message white on black" "fg=97 bg=40" "$(tmux_colours 12 25)"
tmux_send q Down Enter g
sleep 0.3
check "keys other than Esc are swallowed" "$invalid" "$(tmux_text 12 25 58)"
tmux_send Escape
tmux_wait_for "Num: 31 " || tmux_finish
check "no jump after the message" "Num: 31   " "$(status_row)"

tmux_send g
tmux_wait_for "(1..5049): 5050." || tmux_finish
check "rejected text offered again" "5050." "$(tmux_text 53 25 5)"
tmux_send Escape
tmux_wait_for "$invalid" || tmux_finish
check "rejected text checked even after Esc" "$invalid" "$(tmux_text 12 25 58)"
tmux_send Escape
tmux_wait_for "Num: 31 " || tmux_finish

tmux_send g
tmux_wait_for "Entry number to go to" || tmux_finish
tmux_type 7
tmux_send Up
tmux_wait_for "Num: 7 " || tmux_finish
check "Up accepts the number" "Num: 7    " "$(status_row)"

tmux_send q
check "exit status after q" 0 "$(tmux_wait_exit)"

# A monochrome display: the field in reverse video.
tmux_start_past_menu -e NO_COLOR=1 -- "$quillory"
tmux_send g
tmux_wait_for "Entry number to go to" || tmux_finish
check "monochrome field in reverse video" "fg=default bg=default reverse" "$(tmux_style 53 25)"
tmux_send Escape q
check "monochrome exit status" 0 "$(tmux_wait_exit)"

tmux_finish
