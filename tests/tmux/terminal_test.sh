#!/usr/bin/env bash
# The terminal platform in a real terminal: the demo program's grid as tmux shows it (glyphs,
# colours, cursor, keys), the terminal sizes, the monochrome and plain-ASCII fallbacks, the
# terminal given back after q, signals, Ctrl-Z and a crash, Ctrl-L, and the terminal types
# refused or lacking keys.
# Usage: terminal_test.sh <quillory> <build-dir>
# shellcheck disable=SC2119  # the optional timeouts are left at their defaults
set -u
# shellcheck source=tests/tmux/lib.sh
source "$(dirname "$0")/lib.sh"

# key_log LENGTH: LENGTH characters of the demo's key log, which runs from row 11 on into
# row 12; log_is TEXT: true when the log is TEXT, and nothing more.
key_log() {
  local log
  log="$(tmux_text 1 11 80)$(tmux_text 1 12 80)"
  printf '%s' "${log:0:$1}"
}
log_is() { [[ "$(key_log 160)" == "$1"+( ) ]]; }

demo="$2/tests/terminal_demo"
if [[ ! -x $demo ]]; then
  echo "FAIL: no demo program at $demo" >&2
  exit 1
fi

# The terminal as it was before the command: main screen, cursor shown, modes as before.
check_given_back() {
  check "$1: alternate screen left" 0 "$(tmux_format '#{alternate_on}')"
  check "$1: cursor shown" 1 "$(tmux_format '#{cursor_flag}')"
  check_true "$1: terminal modes restored" tmux_modes_restored
}

test_grid_on_80x25() {
  tmux_start -- "$demo"
  tmux_wait_for "BOTTOM ROW" || return
  check "frame corners 218 191 192 217" "┌┐└┘" \
    "$(tmux_cell 10 3)$(tmux_cell 40 3)$(tmux_cell 10 7)$(tmux_cell 40 7)"
  check "frame lines 196 and 179" "──│" "$(tmux_text 11 3 2)$(tmux_cell 40 5)"
  check "glyphs 16 24 25 223" "►↑↓▀" "$(tmux_text 5 9 4)"
  check "text in the frame" "│ Yellow on blue " "$(tmux_text 10 5 17)"
  check "top row in place" " TOP ROW " "$(tmux_text 1 1 9)"
  check "bottom-right cell drawn without scrolling" "BOTTOM ROW#" \
    "$(tmux_text 1 25 10)$(tmux_cell 80 25)"
  check "14 on 1 is bright yellow on blue" "fg=93 bg=44" "$(tmux_style 12 5)"
  check "0 on 7 is black on light grey" "fg=30 bg=47" "$(tmux_style 2 1)"
  check "12 on 0 is bright red on black" "fg=91 bg=40" "$(tmux_style 5 9)"
  check "display kind" "colour" "$(tmux_text 12 9 6)"
  check "cursor shown at column 20, row 12" "1 19,11" \
    "$(tmux_format '#{cursor_flag} #{cursor_x},#{cursor_y}')"

  # Each key as the demo logs it: a character's code, or ^ and an extended key's scan code.
  # The log runs from row 11 on into row 12.
  tmux_send Home End PPage NPage Up Down Left Right IC DC F1 F10 S-F1 C-F1 M-F10
  tmux_send Enter C-j BSpace C-h Tab Escape x
  local expected="keys: ^71 ^79 ^73 ^81 ^72 ^80 ^75 ^77 ^82 ^83"
  expected+=" ^59 ^68 ^84 ^94 ^113 13 13 8 8 9 27 120"
  tmux_poll 10 log_is "$expected" || fail "the log never became \"$expected\""
  check "keys logged" "$expected" "$(key_log ${#expected})"

  # A key arriving while the program polls; keys typed during a pause stay waiting.
  tmux_send w
  tmux_wait_for "polling" || return
  tmux_send y
  tmux_wait_for "key came" || return
  tmux_send p
  tmux_wait_for "pausing" || return
  tmux_send z
  tmux_wait_for "120 121 122" || return
  check "key typed during the pause read after it" "paused " "$(tmux_text 1 15 7)"

  tmux_send q
  check "exit status after q" 0 "$(tmux_wait_exit)"
  check_given_back "q"
  check "the pane shows the shell's screen again" "[exit 0]" "$(tmux_text 1 1 8)"
}

# Under screen (tmux's default terminal type) and linux, the descriptions lack F keys with
# Shift, Ctrl or Alt, and linux lacks F1..F5 as tmux sends them; an escape sequence nobody
# knows must give nothing at all, never its letters as keys.
test_keys_the_terminal_description_lacks() {
  local term expected
  for term in screen linux; do
    tmux_start -e TERM=$term -- "$demo"
    tmux_wait_for "BOTTOM ROW" || return
    tmux_send F1 F4 F5 F10 S-F1 S-F10 C-F1 C-F5 M-F1 M-F10 Home End
    tmux_type $'\e[99;9~'
    tmux_send C-S-F1 M-Up  # no codes for these
    tmux_type $'\eO2X'
    tmux_send Escape M-x y
    expected="keys: ^59 ^62 ^63 ^68 ^84 ^93 ^94 ^98 ^104 ^113"
    expected+=" ^71 ^79 27 27 120 121"
    tmux_poll 10 log_is "$expected" || fail "$term: the log never became \"$expected\""
    check "$term: keys logged, nothing of the unknown sequences" "$expected" \
      "$(key_log ${#expected})"
    tmux_send q
    check "$term: exit status" 0 "$(tmux_wait_exit)"
  done
}

test_terminal_sizes() {
  tmux_start -s 100x30 -- "$demo"
  tmux_wait_for "BOTTOM ROW" || return
  check "100x30: grid centred" " TOP ROW |┌" "$(tmux_text 11 3 9)|$(tmux_cell 20 5)"

  tmux_resize 80 24
  tmux_wait_gone "TOP ROW" || return
  check "80x24: grid rows 2..25 shown" "┌|BOTTOM ROW#" \
    "$(tmux_cell 10 2)|$(tmux_text 1 24 10)$(tmux_cell 80 24)"
  check "80x24: cursor one row up" "1 19,10" \
    "$(tmux_format '#{cursor_flag} #{cursor_x},#{cursor_y}')"

  tmux_resize 70 20
  tmux_wait_for "Please enlarge" || return
  check "70x20: the request, wrapped" \
    "Please enlarge the terminal to 80x24 (now 70x20). Q, Esc or Ctrl-C|quits." \
    "$(tmux_row 1)|$(tmux_row 2)"
  check "70x20: nothing else shown" "" "$(tmux_capture | sed 1,2d | tr -d ' \n')"
  # Keys other than q, Q and Esc still reach the program while it can't be seen; PgDn's scan
  # code is the code of Q and quits nothing.
  tmux_send NPage
  tmux_type "z"

  tmux_resize 80 25
  tmux_wait_for "BOTTOM ROW" || return
  check "80x25 again: grid back, with the keys typed meanwhile" " TOP ROW |┌|keys: ^81 122" \
    "$(tmux_text 1 1 9)|$(tmux_cell 10 3)|$(tmux_row 11)"
  check "80x25 again: request gone" "" "$(tmux_capture | grep -c 'Please enlarge' | tr -d 0)"
  tmux_send q
  check "exit status after resizing" 0 "$(tmux_wait_exit)"
}

test_monochrome_and_eight_colours() {
  tmux_start -e NO_COLOR=1 -- "$demo"
  tmux_wait_for "BOTTOM ROW" || return
  check "NO_COLOR: monochrome" "monochrome" "$(tmux_text 12 9 10)"
  check "NO_COLOR: 0 on 7 is reverse video" "fg=default bg=default reverse" "$(tmux_style 2 1)"
  check "NO_COLOR: 14 on 1 is bold reverse" "fg=default bg=default bold reverse" \
    "$(tmux_style 12 5)"
  check "NO_COLOR: 7 on 0 is plain" "fg=default bg=default" "$(tmux_style 12 9)"
  tmux_send q
  check "NO_COLOR: exit status" 0 "$(tmux_wait_exit)"

  tmux_start -e NO_COLOR= -e TERM=xterm -- "$demo"
  tmux_wait_for "BOTTOM ROW" || return
  check "empty NO_COLOR, 8 colours: colour" "colour" "$(tmux_text 12 9 6)"
  check "8 colours: 14 on 1 is yellow on blue in bold" "fg=33 bg=44 bold" "$(tmux_style 12 5)"
  tmux_send q
  check "8 colours: exit status" 0 "$(tmux_wait_exit)"
}

test_plain_locale() {
  tmux_start -e LANG=C -- "$demo"
  tmux_wait_for "BOTTOM ROW" || return
  # The line-drawing set: tmux keeps the VT100 letters and marks them with shift-out.
  check "C locale: frame corners and line from the line-drawing set" "lqk" \
    "$(tmux_text 10 3 2)$(tmux_cell 40 3)"
  check_true "C locale: the frame is drawn in the line-drawing set" \
    grep -q $'\016lqq' <(tmux_capture_colours)
  local glyphs
  glyphs=$(tmux_text 5 9 4)
  check_true "C locale: 16 24 25 223 as ASCII stand-ins (got \"$glyphs\")" \
    grep -qx '[!-~]\{4\}' <<<"$glyphs"
  tmux_send q
  check "C locale: exit status" 0 "$(tmux_wait_exit)"
}

test_signals_give_the_terminal_back() {
  local how expected
  while read -r how expected; do
    tmux_start -- "$demo"
    tmux_wait_for "BOTTOM ROW" || return
    case $how in
      C-c) tmux_send C-c ;;
      *) kill "-$how" "$(tmux_pid)" ;;
    esac
    check "$how: exit status" "$expected" "$(tmux_wait_exit)"
    check_given_back "$how"
  done <<'EOF'
C-c 130
TERM 143
HUP 129
EOF
}

test_suspend_and_resume() {
  tmux_start -- "$demo"
  tmux_wait_for "BOTTOM ROW" || return
  tmux_send C-z
  tmux_wait_stopped || return
  check "stopped: alternate screen left" 0 "$(tmux_format '#{alternate_on}')"
  check_true "stopped: terminal modes restored" tmux_modes_restored stopped
  tmux_resume
  tmux_wait_for "BOTTOM ROW" || return
  check "resumed: grid redrawn" "┌|Yellow on blue" "$(tmux_cell 10 3)|$(tmux_text 12 5 14)"
  tmux_send Home
  tmux_wait_for "keys: ^71" || return
  tmux_send q
  check "resumed: exit status" 0 "$(tmux_wait_exit)"
  check_given_back "after resume"
}

test_crash_gives_the_terminal_back() {
  tmux_start -- "$demo"
  tmux_wait_for "BOTTOM ROW" || return
  tmux_send A  # the demo aborts
  check "abort: exit status" 134 "$(tmux_wait_exit)"
  check_given_back "abort"
}

test_not_a_terminal() {
  local out="$TMUX_LIB_ROOT/out" err="$TMUX_LIB_ROOT/err" status
  "$demo" </dev/null >"$out" 2>"$err"
  status=$?
  check "stdin not a terminal: exit status" 1 "$status"
  check "stdin not a terminal: one line on stderr" 1 "$(wc -l <"$err")"
  check "stdin not a terminal: nothing drawn" 0 "$(wc -c <"$out")"
}

# Ctrl-L repaints every cell after something else wrote on the terminal, and is no key.
test_ctrl_l_repaints() {
  local before
  tmux_start -s 100x30 -- "$demo"
  tmux_wait_for "BOTTOM ROW" || return
  before=$(tmux_visible_screen)
  printf '\e[H\e[2JSCRIBBLE' >"$(tmux_format '#{pane_tty}')"
  tmux_wait_for "SCRIBBLE" || return
  tmux_send C-l
  tmux_wait_gone "SCRIBBLE" || return
  check "Ctrl-L: the whole terminal as before" "$before" "$(tmux_visible_screen)"
  tmux_send x
  tmux_wait_for "keys: 120" || return
  check "Ctrl-L: no key for the program" "keys: 120 " "$(tmux_text 11 13 10)"
  tmux_send q
  check "Ctrl-L: exit status" 0 "$(tmux_wait_exit)"
}

# A description that cannot address the cursor is refused as an unknown one is, and running
# out of descriptors is told as such; vt100 lacks the editing keys, which the terminal still
# sends in their VT220 forms.
test_terminal_types() {
  local term
  for term in dumb no-such-terminal; do
    tmux_start -e TERM=$term -- "$demo"
    check "$term: exit status" 1 "$(tmux_wait_exit)"
    check "$term: refused in one line" "terminal_demo: cannot use the terminal type \"$term\"" \
      "$(tmux_row 1)"
  done
  # Curses needs a descriptor for each of its streams and one to read the description: with
  # none left at either point, the reason is the system's, not the terminal type. The
  # sanitizers' run time needs descriptors of its own (it tests memory through a pipe), so
  # a sanitizer build is left out here.
  local limit limits=(4 5)
  if ldd "$demo" 2>/dev/null | grep -q libasan; then limits=(); fi
  for limit in "${limits[@]}"; do
    tmux_start -- bash -c "ulimit -n $limit && exec \"\$0\"" "$demo"
    check "ulimit -n $limit: exit status" 1 "$(tmux_wait_exit)"
    check "ulimit -n $limit: no descriptor left, said in one line" \
      "terminal_demo: cannot start on the terminal: Too many open files" "$(tmux_row 1)"
  done

  tmux_start -e TERM=vt100 -- "$demo"
  tmux_wait_for "BOTTOM ROW" || return
  tmux_send PPage NPage IC DC Home End
  local expected="keys: ^73 ^81 ^82 ^83 ^71 ^79"
  tmux_wait_for "$expected" || return
  check "vt100: editing keys logged" "$expected" "$(tmux_row 11)"
  tmux_send q
  check "vt100: exit status" 0 "$(tmux_wait_exit)"
}

test_grid_on_80x25
test_keys_the_terminal_description_lacks
test_terminal_sizes
test_monochrome_and_eight_colours
test_plain_locale
test_signals_give_the_terminal_back
test_suspend_and_resume
test_crash_gives_the_terminal_back
test_not_a_terminal
test_ctrl_l_repaints
test_terminal_types
tmux_finish
