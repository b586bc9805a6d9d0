#!/usr/bin/env bash
# Marks in a real terminal, in a throwaway home folder: * and S mark with a heart on the page,
# L lists and follows them, all kept across a restart with B going back to where the last run
# quit; two readers open at once each mark an entry and both marks stay; C puts the entry on
# tmux's clipboard with OSC 52; --favourites prints what the reader marked.
# Usage: marks_test.sh QUILLORY BUILD_DIR
set -u
quillory=$1
source "$(dirname "$0")/lib.sh"

home="$TMUX_LIB_ROOT/home"
mkdir -p "$home"
marks="$home/.local/share/quillory/marks"
status_number() { tmux_text 1 25 10; }
# The "mark" lines' numbers and first words, and the "last" line's number.
marked() { awk -F'\t' '$1 == "mark" { print $3 ": " $4 }' "$marks" 2>/dev/null; }
last() { awk -F'\t' '$1 == "last" { print $3 }' "$marks" 2>/dev/null; }

# A first run: entry 2 with *, entry 4 with S, the list, then quit on entry 5.
tmux_start_past_menu -e HOME="$home" -e XDG_DATA_HOME= -- "$quillory"
tmux_send Down '*'
tmux_wait_for "Marked: L lists the marked entries" || tmux_finish
check "a heart after the title of a marked entry" \
  "- Assorted quotes from various sources - ♥" "$(tmux_text 21 23 42)"
tmux_wait_for "Num: 2 " || tmux_finish
tmux_send Down Down S
tmux_wait_for "Marked: L" || tmux_finish
tmux_wait_for "Num: 4 " || tmux_finish
tmux_send l
tmux_wait_for "Marked entries" || tmux_finish
# check_row WHAT COLUMN ROW TEXT: TEXT stands on ROW from COLUMN.
check_row() { check "$1" "$4" "$(tmux_text "$2" "$3" "${#4}")"; }
check_row "the list: entry 2" 4 4 "   2  Assorted quotes from vario  The Road goes ever on and on"
check_row "the list: entry 4" 4 5 "   4  Assorted quotes from vario  Oh, life is a glorious cycle of"
tmux_send Escape
tmux_wait_gone "Marked entries" || tmux_finish
tmux_send Down
tmux_wait_for "Num: 5 " || tmux_finish
check "no heart on an unmarked entry" "" "$(tmux_text 62 23 5 | tr -d ' ')"
tmux_send q
check "exit status" 0 "$(tmux_wait_exit)"
check "the file holds both marks" \
  "2: The Road goes ever on and on"$'\n'"4: Oh, life is a glorious cycle of song," "$(marked)"
check "and the entry on screen at quit" 5 "$(last)"
check "the folder is private" 700 "$(stat -c %a "${marks%/marks}")"
check "--favourites prints them as --find does" \
  "2: The Road goes ever on and on"$'\n'"4: Oh, life is a glorious cycle of song," \
  "$(HOME=$home XDG_DATA_HOME='' "$quillory" --favourites)"

# A restart: B goes back to entry 5, the list goes to entry 4, * there unmarks it.
tmux_start_past_menu -e HOME="$home" -e XDG_DATA_HOME= -- "$quillory"
tmux_send B
tmux_wait_for "Num: 5 " || tmux_finish
tmux_send L
tmux_wait_for "Marked entries" || tmux_finish
tmux_send Down Enter
tmux_wait_gone "Marked entries" || tmux_finish
tmux_wait_for "Num: 4 " || tmux_finish
check "the heart on the entry the list went to" "♥" "$(tmux_text 62 23 1)"
tmux_send '*'
tmux_wait_for "Unmarked" || tmux_finish
tmux_wait_gone "Unmarked" || tmux_finish
check "unmarked, the heart goes" "" "$(tmux_text 62 23 5 | tr -d ' ')"
tmux_send q
check "exit status after the restart" 0 "$(tmux_wait_exit)"
check "one mark left" "2: The Road goes ever on and on" "$(marked)"
check "the last entry now 4" 4 "$(last)"

# Two readers at once: the second starts before the first marks, and each marks another entry.
tmux_start_past_menu -e HOME="$home" -e XDG_DATA_HOME= -- "$quillory"
tmux_cmd new-session -d -s u -x 80 -y 25 env HOME="$home" XDG_DATA_HOME= TERM=xterm-256color \
  LANG=C.UTF-8 "$quillory"
TMUX_LIB_TARGET=u:0.0
tmux_wait_for "- Quillory (1.0) -" || tmux_finish
tmux_send Escape
tmux_wait_gone "- Quillory (1.0) -" || tmux_finish
TMUX_LIB_TARGET=t:0.0
tmux_send End '*'
tmux_wait_for "Marked: L" || tmux_finish
TMUX_LIB_TARGET=u:0.0
tmux_send Down Down '*'
tmux_wait_for "Marked: L" || tmux_finish
tmux_send q
TMUX_LIB_TARGET=t:0.0
tmux_send q
check "exit status of the first reader" 0 "$(tmux_wait_exit)"
check "both readers' marks kept, and the earlier one" "2"$'\n'"5049"$'\n'"3" \
  "$(marked | cut -d: -f1)"

# C: with tmux's set-clipboard on, the entry becomes tmux's paste buffer.
tmux_start_past_menu -e HOME="$home" -e XDG_DATA_HOME= -- "$quillory"
tmux_cmd set-option -s set-clipboard on
tmux_send Down c
tmux_wait_for "Copied to the clipboard" || tmux_finish
check "the buffer holds entry 2 as --entry 2 prints it" "$("$quillory" --entry 2)" \
  "$(tmux_cmd show-buffer 2>&1)"
tmux_send q
check "exit status after C" 0 "$(tmux_wait_exit)"
tmux_finish
