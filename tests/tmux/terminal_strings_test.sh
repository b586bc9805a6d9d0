#!/usr/bin/env bash
# Terminal strings pasted into the reader (OSC, DCS, APC, PM, SOS, and an OSC in its 8-bit
# form) run none of the command letters they hold, and the key after them still arrives, also
# after a string that never ends.
# Usage: terminal_strings_test.sh QUILLORY BUILD_DIR
set -u
quillory=$1
source "$(dirname "$0")/lib.sh"

# paste BYTES: hands BYTES to the reader as one paste, as a terminal would send them.
paste() {
  printf '%s' "$1" >"$TMUX_LIB_RUN_DIR/paste"
  tmux_cmd load-buffer "$TMUX_LIB_RUN_DIR/paste"
  tmux_cmd paste-buffer -t "$TMUX_LIB_TARGET"
}

# The reader's folder is the test's own, where a T would write.
cd "$TMUX_LIB_ROOT" || exit 1
tmux_start_past_menu -- "$quillory"
tmux_send Down
tmux_wait_for "Num: 2 " || tmux_finish
page_two=$(tmux_capture)
tmux_send Up
tmux_wait_for "Num: 1 " || tmux_finish

group=$'\e]0;Print it, quit\a\ePq#0;2;0;0;0#0~~@@-\e\\\e_Gi=1;OK\e\\\e^pm\e\\\eXsos\e\\'
group+=$'\xc2\x9d0;Go to\xc2\x9c'
strings=""
for ((i = 0; i < 100; i++)); do strings+=$group; done
# The Down after them (as an xterm sends it) is the one key the paste holds.
paste "$strings"$'\e[B'
tmux_wait_for "Num: 2 " || tmux_finish
sleep 0.3
check "the strings ran no command: the screen is entry 2's page" "$page_two" "$(tmux_capture)"

# Strings split by a pause far longer than the escape delay: the letters after the pause
# are still the string's (the q of the title would quit, the t would write a file named
# "pwned", the DCS would quit).
tmux_send Up
tmux_wait_for "Num: 1 " || tmux_finish
for split in $'\e]2;|quiet title\a' $'\e]2;|tpwned\r\a' $'\ePq|quit\e\\'; do
  paste "${split%%|*}"
  sleep 0.1
  paste "${split#*|}"
done
paste $'\e[B'
tmux_wait_for "Num: 2 " || tmux_finish
sleep 0.3
check "strings split by a pause ran no command: the screen is entry 2's page" "$page_two" \
  "$(tmux_capture)"
check_true "strings split by a pause wrote no file" test ! -e "$TMUX_LIB_ROOT/pwned"

# A string with no end is over once its bytes stop coming.
tmux_send Up
tmux_wait_for "Num: 1 " || tmux_finish
paste $'\e]0;no end, quit'
sleep 0.3
tmux_send Down
tmux_wait_for "Num: 2 " || tmux_finish
check "after a string with no end, the next key acts alone" "$page_two" "$(tmux_capture)"

tmux_send q
check "after a string with no end, Q still quits" 0 "$(tmux_wait_exit)"
tmux_finish
