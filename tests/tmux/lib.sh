# shellcheck shell=bash
# Runs programs in a real terminal for tests: a private tmux server per run, keys sent by
# name, the pane read back as text and colours, and the program's exit status. Source it.
#
#   source tests/tmux/lib.sh
#   tmux_start -s 80x25 -e NO_COLOR=1 -- ./build/quillory
#   tmux_wait_for "Entry 1" || return
#   check "top-left corner" "┌" "$(tmux_cell 1 2)"
#   tmux_send q; check "exit status" 0 "$(tmux_wait_exit)"
#   tmux_finish
#
# Rows and columns are 1-based, column first, as in the program. The command runs with
# TERM=xterm-256color and LANG=C.UTF-8 unless -e says otherwise; tmux's escape-time is 0 so
# Esc reaches the program at once.
#
# Everything a test makes lives in one temporary folder, the tmux servers' sockets too (tmux
# leaves a socket behind when its server ends), and goes when the test ends, on a failure,
# Ctrl-C, a TERM or a HUP as well.

export LC_ALL=C.UTF-8
unset TMUX TMUX_PANE

TMUX_LIB_ROOT=$(mktemp -d "${TMPDIR:-/tmp}/tmux-test.XXXXXX") || exit 1
TMUX_LIB_RUNS=0
TMUX_LIB_FAILURES=0
TMUX_LIB_CHECKS=0
TMUX_LIB_SOCKET=""
TMUX_LIB_RUN_DIR=""
TMUX_LIB_TARGET="t:0.0"

# tmux on this run's private server, whose socket is a file in the run's folder.
tmux_cmd() { tmux -u -S "$TMUX_LIB_SOCKET" -f /dev/null "$@"; }

# Stops this run's server (and so the command, by SIGHUP) if one is running, and removes
# its socket.
tmux_stop() {
  if [[ -n $TMUX_LIB_SOCKET ]]; then
    tmux_cmd kill-server >/dev/null 2>&1
    rm -f "$TMUX_LIB_SOCKET"
    TMUX_LIB_SOCKET=""
  fi
}

# Stops the server and removes the temporary files; runs on exit.
tmux_cleanup() {
  tmux_stop
  rm -rf "$TMUX_LIB_ROOT"
}
trap tmux_cleanup EXIT
# Without these, bash ends on the signal without running the EXIT trap.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# tmux_start [-s COLSxROWS] [-e NAME=VALUE]... -- COMMAND [ARG]...: runs COMMAND in a fresh
# COLSxROWS pane (80x25 by default) with the environment added.
tmux_start() {
  local size=80x25
  local -a env_vars=(TERM=xterm-256color LANG=C.UTF-8 LC_ALL=)
  while (($#)); do
    case $1 in
      -s) size=$2; shift 2 ;;
      -e) env_vars+=("$2"); shift 2 ;;
      --) shift; break ;;
      *) break ;;
    esac
  done
  tmux_stop
  TMUX_LIB_RUNS=$((TMUX_LIB_RUNS + 1))
  TMUX_LIB_RUN_DIR="$TMUX_LIB_ROOT/run$TMUX_LIB_RUNS"
  mkdir -p "$TMUX_LIB_RUN_DIR"
  # A socket's path must fit in 108 bytes; a long TMPDIR still gets a short one.
  TMUX_LIB_SOCKET="$TMUX_LIB_RUN_DIR/tmux.sock"
  if ((${#TMUX_LIB_SOCKET} > 100)); then
    TMUX_LIB_SOCKET=$(mktemp -u "/tmp/quillory-tmux.XXXXXX") || exit 1
  fi
  # The wrapper notes the terminal modes before and after, the command's process id (the
  # inner shell execs it), the moment it ended (microseconds) and its exit status, prints a line and keeps the pane open (a dead
  # pane hides the cursor). It runs the command as a job of its own, as an interactive shell
  # would, so that Ctrl-Z can stop it; tmux_resume brings it back, as "fg" would.
  cat >"$TMUX_LIB_RUN_DIR/run.sh" <<'EOF'
dir=$1; shift
set -m
stty -g >"$dir/stty.before" 2>/dev/null
sh -c 'echo $$ >"$0"; exec "$@"' "$dir/pid" "$@"
rc=$?
printf '%s\n' "${EPOCHREALTIME/[.,]/}" >"$dir/ended"
while [[ -n $(jobs -sp) ]]; do
  stty -g >"$dir/stty.stopped" 2>/dev/null
  : >"$dir/stopped"
  until [[ -e $dir/resume ]]; do sleep 0.05; done
  rm -f "$dir/resume" "$dir/stopped"
  fg >/dev/null
  rc=$?
  printf '%s\n' "${EPOCHREALTIME/[.,]/}" >"$dir/ended"
done
stty -g >"$dir/stty.after" 2>/dev/null
echo "$rc" >"$dir/status.part" && mv "$dir/status.part" "$dir/status"
echo "[exit $rc]"
exec sleep 86400
EOF
  local cols=${size%x*} rows=${size#*x}
  tmux_cmd new-session -d -s t -x "$cols" -y "$rows" \
    env "${env_vars[@]}" bash "$TMUX_LIB_RUN_DIR/run.sh" "$TMUX_LIB_RUN_DIR" "$@" \; \
    set-option -s escape-time 0
}

# tmux_send KEY...: sends keys by tmux name (q, Enter, Escape, Home, F1, S-F1, C-c ...).
tmux_send() { tmux_cmd send-keys -t "$TMUX_LIB_TARGET" "$@"; }

# tmux_type TEXT: sends TEXT literally, character by character.
tmux_type() { tmux_cmd send-keys -t "$TMUX_LIB_TARGET" -l "$1"; }

# tmux_capture: the pane as plain text, one line per row.
tmux_capture() { tmux_cmd capture-pane -p -t "$TMUX_LIB_TARGET"; }

# tmux_capture_colours: the pane with its colours and attributes as SGR escape sequences.
tmux_capture_colours() { tmux_cmd capture-pane -p -e -t "$TMUX_LIB_TARGET"; }

# tmux_row ROW: the text of one pane row (trailing blanks dropped, as tmux gives it).
tmux_row() { tmux_cmd capture-pane -p -t "$TMUX_LIB_TARGET" -S $(($1 - 1)) -E $(($1 - 1)); }

# tmux_text COL ROW LENGTH: LENGTH characters of a row from COL, blanks past the row's end.
tmux_text() {
  local line
  local blanks
  line=$(tmux_row "$2")
  printf -v blanks '%*s' $(($1 + $3)) ""
  line+=$blanks
  printf '%s' "${line:$(($1 - 1)):$3}"
}

# tmux_cell COL ROW: the character shown at one cell.
tmux_cell() { tmux_text "$1" "$2" 1; }

# tmux_cell_styles: reads lines captured with -e on standard input and prints, for each
# cell, a line "CHAR<TAB>fg=F bg=B" (SGR numbers, or default) followed by " bold",
# " blink", " reverse" when set; an empty line ends each captured line.
tmux_cell_styles() {
  local line fg bg bold blink reverse i k p params value
  local -a ps
  while IFS= read -r line; do
    fg=default bg=default bold="" blink="" reverse="" i=0
    while ((i < ${#line})); do
      if [[ ${line:i:2} == $'\e[' ]]; then
        params=${line:i+2}
        params=${params%%m*}
        i=$((i + 3 + ${#params}))
        IFS=';' read -ra ps <<<"$params"
        ((${#ps[@]})) || ps=(0)
        for ((k = 0; k < ${#ps[@]}; k++)); do
          p=${ps[k]:-0}
          case $p in
            0) fg=default bg=default bold="" blink="" reverse="" ;;
            1) bold=" bold" ;;
            5) blink=" blink" ;;
            7) reverse=" reverse" ;;
            22) bold="" ;;
            25) blink="" ;;
            27) reverse="" ;;
            3[0-7] | 9[0-7]) fg=$p ;;
            39) fg=default ;;
            4[0-7] | 10[0-7]) bg=$p ;;
            49) bg=default ;;
            38 | 48)
              if [[ ${ps[k + 1]} == 5 ]]; then
                value="$p;5;${ps[k + 2]}"
                k=$((k + 2))
              else
                value="$p;2;${ps[k + 2]};${ps[k + 3]};${ps[k + 4]}"
                k=$((k + 4))
              fi
              if [[ $p == 38 ]]; then fg=$value; else bg=$value; fi
              ;;
          esac
        done
        continue
      fi
      printf '%s\tfg=%s bg=%s%s%s%s\n' "${line:i:1}" "$fg" "$bg" "$bold" "$blink" "$reverse"
      i=$((i + 1))
    done
    printf '\n'
  done
}

# tmux_style COL ROW: one cell's look as "fg=F bg=B" (SGR numbers, or default) followed by
# " bold", " blink", " reverse" when set.
tmux_style() {
  tmux_cmd capture-pane -p -e -t "$TMUX_LIB_TARGET" -S $(($2 - 1)) -E $(($2 - 1)) |
    tmux_cell_styles | sed -n "$1{s/^.*\t//;p}"
}

# tmux_colours COL ROW: a cell's colours as tmux_style gives them, less " bold": whether a
# bright foreground is also drawn bold is the terminal's affair.
tmux_colours() {
  local style
  style=$(tmux_style "$1" "$2")
  printf '%s' "${style% bold}"
}

# tmux_visible_screen: the pane as it looks, each cell's character with its style, except
# that a blank's foreground, which cannot be seen, is left out; for comparing whole screens.
tmux_visible_screen() {
  local cell style
  tmux_capture_colours | tmux_cell_styles | while IFS=$'\t' read -r cell style; do
    if [[ -z $cell && -z $style ]]; then
      printf '\n'
    elif [[ $cell == " " && $style != *reverse* ]]; then
      printf ' /%s' "${style#* }"
    else
      printf '%s/%s' "$cell" "$style"
    fi
  done
}

# tmux_format FORMAT: a tmux format for the pane, e.g. '#{alternate_on}' or '#{cursor_x}'.
tmux_format() { tmux_cmd display-message -p -t "$TMUX_LIB_TARGET" "$1"; }

# tmux_resize COLS ROWS: resizes the window; the program gets SIGWINCH.
tmux_resize() { tmux_cmd resize-window -t t -x "$1" -y "$2"; }

# tmux_poll SECONDS COMMAND...: runs COMMAND every 0.05 s until it succeeds (true) or
# SECONDS have passed (false).
tmux_poll() {
  local deadline=$((SECONDS + $1))
  shift
  while ((SECONDS <= deadline)); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}

# tmux_shows TEXT: true when the pane shows TEXT now.
tmux_shows() { [[ $(tmux_capture 2>/dev/null) == *"$1"* ]]; }

# tmux_hides TEXT: true when the pane does not show TEXT now.
tmux_hides() { ! tmux_shows "$1"; }

# tmux_format_is FORMAT VALUE: true when tmux_format FORMAT gives VALUE now.
tmux_format_is() { [[ $(tmux_format "$1" 2>/dev/null) == "$2" ]]; }

# tmux_wait_for TEXT [SECONDS]: waits until the pane shows TEXT; a failed check if it never does.
tmux_wait_for() {
  tmux_poll "${2:-10}" tmux_shows "$1" && return 0
  fail "the pane never showed \"$1\""
  return 1
}

# tmux_wait_gone TEXT [SECONDS]: waits until the pane no longer shows TEXT.
tmux_wait_gone() {
  tmux_poll "${2:-10}" tmux_hides "$1" && return 0
  fail "the pane still shows \"$1\""
  return 1
}

# tmux_wait_format FORMAT VALUE [SECONDS]: waits until tmux_format FORMAT gives VALUE.
tmux_wait_format() {
  tmux_poll "${3:-10}" tmux_format_is "$1" "$2" && return 0
  fail "$1 never became \"$2\" (it is \"$(tmux_format "$1")\")"
  return 1
}

# tmux_wait_exit [SECONDS]: waits for the command to end and prints its exit status
# ("timeout" if it did not end).
tmux_wait_exit() {
  if tmux_poll "${1:-10}" test -f "$TMUX_LIB_RUN_DIR/status"; then
    cat "$TMUX_LIB_RUN_DIR/status"
    return 0
  fi
  echo timeout
  return 1
}

# tmux_clock_ms NAME: sets NAME to the wall clock's milliseconds, read without starting a
# process (date would add its own start, which a loaded machine stretches, to every span).
tmux_clock_ms() { printf -v "$1" '%d' $((${EPOCHREALTIME/[.,]/} / 1000)); }

# tmux_ended_ms NAME: sets NAME to the wall clock's milliseconds when the command ended, as
# the wrapper saw it (after tmux_wait_exit), so that a span to the end leaves out how long
# the wrapper and the poll took to report it; to the time now while it has not ended.
tmux_ended_ms() {
  local us
  if [[ -f $TMUX_LIB_RUN_DIR/status ]] && read -r us <"$TMUX_LIB_RUN_DIR/ended"; then
    printf -v "$1" '%d' $((us / 1000))
  else
    tmux_clock_ms "$1"
  fi
}

# tmux_wait_child [SECONDS]: waits until the command has a child process (the printer's
# talk with the server, say), so that a key sent next meets it under way; a failed check if
# none comes.
tmux_wait_child() {
  local pid
  pid=$(tmux_pid)
  tmux_poll "${1:-5}" pgrep -P "$pid" >/dev/null && return 0
  fail "the command never started a child process"
  return 1
}

# tmux_start_past_menu [tmux_start options] -- QUILLORY [ARG]...: starts the reader, waits for
# the section menu it opens with and closes it with Esc, so the test begins on entry 1; ends
# the test when the menu never comes or never goes.
tmux_start_past_menu() {
  tmux_start "$@"
  tmux_wait_for "- Quillory (1.0) -" || tmux_finish
  tmux_send Escape
  tmux_wait_gone "- Quillory (1.0) -" || tmux_finish
}

# tmux_pid: the command's process id, for sending it signals.
tmux_pid() {
  local deadline=$((SECONDS + 10))
  until [[ -s $TMUX_LIB_RUN_DIR/pid ]] || ((SECONDS > deadline)); do sleep 0.05; done
  cat "$TMUX_LIB_RUN_DIR/pid"
}

# tmux_wait_stopped [SECONDS]: waits until the command has been stopped (Ctrl-Z).
tmux_wait_stopped() {
  tmux_poll "${1:-10}" test -e "$TMUX_LIB_RUN_DIR/stopped" && return 0
  fail "the command was never stopped"
  return 1
}

# tmux_resume: continues a stopped command in the foreground, as "fg" does.
tmux_resume() { : >"$TMUX_LIB_RUN_DIR/resume"; }

# tmux_modes_restored [stopped]: true when the terminal modes after the command (or while it
# was stopped) equal those before it.
tmux_modes_restored() {
  [[ -s $TMUX_LIB_RUN_DIR/stty.before ]] &&
    cmp -s "$TMUX_LIB_RUN_DIR/stty.before" "$TMUX_LIB_RUN_DIR/stty.${1:-after}"
}

# fail MESSAGE: records a failed check and prints it with the pane as it is now.
fail() {
  TMUX_LIB_FAILURES=$((TMUX_LIB_FAILURES + 1))
  echo "FAIL: $1" >&2
  if [[ -n $TMUX_LIB_SOCKET ]]; then
    echo "--- pane ---" >&2
    tmux_capture >&2 2>/dev/null
    echo "------------" >&2
  fi
}

# check WHAT EXPECTED ACTUAL: one check that two values are equal.
check() {
  TMUX_LIB_CHECKS=$((TMUX_LIB_CHECKS + 1))
  if [[ $2 == "$3" ]]; then
    echo "ok: $1"
  else
    fail "$1: expected \"$2\", got \"$3\""
  fi
}

# check_true WHAT COMMAND...: one check that COMMAND succeeds.
check_true() {
  local what=$1
  shift
  TMUX_LIB_CHECKS=$((TMUX_LIB_CHECKS + 1))
  if "$@"; then echo "ok: $what"; else fail "$what"; fi
}

# tmux_finish: stops the server, prints the tally and exits 0 only if every check passed.
tmux_finish() {
  tmux_stop
  echo "$TMUX_LIB_CHECKS checks, $TMUX_LIB_FAILURES failed"
  ((TMUX_LIB_FAILURES == 0 && TMUX_LIB_CHECKS > 0))
  exit $?
}
