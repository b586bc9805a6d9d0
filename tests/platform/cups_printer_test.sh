#!/usr/bin/env bash
# The CUPS printer against a real, throwaway CUPS server: when the default printer counts as
# ready, that a job reaches the printer as exactly the bytes sent, as one job, and that a
# server that is absent, frozen, dies part way or stalls gives "not ready" or a refused job at
# once.
# Each scenario has a server of its own, so that CTest runs them side by side; without a
# scenario, the script runs them all one after another.
# Usage: cups_printer_test.sh PATH-TO-cups_probe [SCENARIO]
#   SCENARIO: print, queue, reasons, unreachable, silent, backlog, frozen, dying, stalling or
#   withheld
set -uo pipefail

probe=$1
scenario=${2:-all}
here=$(cd "$(dirname "$0")" && pwd)
scenarios=(print queue reasons unreachable silent backlog frozen dying stalling withheld)
if [[ $scenario != all && " ${scenarios[*]} " != *" $scenario "* ]]; then
  echo "cups_printer_test.sh: no scenario \"$scenario\" (${scenarios[*]})" >&2
  exit 2
fi

# shellcheck source=SCRIPTDIR/../support/cupsd.sh
source "$here/../support/cupsd.sh"
cupsd_require

silent_pid=""
stop_silent() {
  cupsd_stop_pid "$silent_pid"
  silent_pid=""
}
trap stop_silent EXIT
cupsd_start || exit 1

failures=0
# check DESCRIPTION COMMAND...: COMMAND must succeed.
check() {
  local description=$1
  shift
  if "$@"; then
    echo "ok: $description"
  else
    echo "FAIL: $description"
    failures=$((failures + 1))
  fi
}
ready() { "$probe" ready >/dev/null; }
not_ready() { ! "$probe" ready >/dev/null; }
# answer_within SECONDS WANT PROBE-ARGUMENT...: the probe answers WANT ("not ready",
# "refused", "sent", "unknown") and says that the printer's call took less than SECONDS. The time is the
# probe's own, from the call: starting a process on a loaded machine may take a second of
# its own, which is no part of the time from the key in the reader. A probe that hangs is
# stopped well after any deadline and fails.
answer_within() {
  local seconds=$1 want=$2 answer status want_status=1
  shift 2
  case $want in
    sent) want_status=0 ;;
    unknown) want_status=3 ;;
  esac
  answer=$(timeout 10 "$probe" "$@")
  status=$?
  [[ $status == "$want_status" && $answer =~ ^(.*)\ in\ ([0-9]+)\ ms$ &&
    ${BASH_REMATCH[1]} == "$want" ]] || {
    echo "  the probe said \"$answer\" (status $status), not \"$want\" (status $want_status)" >&2
    return 1
  }
  awk -v ms="${BASH_REMATCH[2]}" -v limit="$seconds" 'BEGIN { exit !(ms < limit * 1000) }' || {
    echo "  $want after ${BASH_REMATCH[2]} ms, not within $seconds s" >&2
    return 1
  }
}
# not_ready_within SECONDS: the probe answers "not ready" within SECONDS.
not_ready_within() { answer_within "$1" "not ready" ready; }
# refused_within SECONDS: the job is refused within SECONDS.
refused_within() { answer_within "$1" refused print refused "$block"; }
# nothing_more_since COUNT: the server is idle and the printer still holds COUNT jobs.
nothing_more_since() {
  cupsd_queue_idle 20 && sleep 0.5 && test "$(cupsd_job_count)" = "$1"
}

# An output block: two empty lines, then each line after 8 spaces, CR LF between lines and
# nothing after the last; one empty entry line, code page 437 glyph codes below 32 and the
# whole upper half.
block=$CUPSD_DIR/block.bin
{
  printf '\r\n\r\n'
  printf '        The first line of the entry.\r\n'
  printf '        \r\n'
  printf '        \x01\x02\x03\x04\x05\x06\x07\x08\x09\x0b\x0c\x0e\x0f\x10\x11\x12\x13\x14\x15'
  printf '\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f\r\n'
  for hi in 8 9 a b c d e f; do
    printf '        '
    for lo in 0 1 2 3 4 5 6 7 8 9 a b c d e f; do printf '%b' "\\x$hi$lo"; done
    [ "$hi" = f ] || printf '\r\n'
  done
} >"$block"

# A ready printer takes a job and passes its bytes on unchanged, as one job with its title.
scenario_print() {
  check "ready: the default queue is enabled and accepting" ready
  print_block() { "$probe" print "Entry 4711" "$block" >/dev/null; }
  check "print: the job is taken" print_block
  received=$(cupsd_wait_job 1 20) && check "print: the printer receives exactly the bytes sent" \
    cmp "$received" "$block"
  check "print: the job is finished" cupsd_queue_idle 20
  check "print: the bytes came as one job" test "$(cupsd_job_count)" = 1
  page_log_has_title() { grep -q ' Entry 4711 ' "$CUPSD_DIR/log/page_log" 2>/dev/null; }
  check "print: the job is titled as given" cupsd_poll 50 page_log_has_title
}

# A stopped or rejecting queue, and a default destination the environment names.
scenario_queue() {
  cupsd_disable
  check "cupsdisable: not ready" not_ready
  cupsd_enable
  check "cupsenable: ready again" ready

  local jobs_before
  jobs_before=$(cupsd_job_count)
  cupsd_reject
  check "cupsreject: not ready" not_ready
  check "cupsreject: the job is refused" refused_within 20
  check "cupsreject: nothing was sent" nothing_more_since "$jobs_before"
  cupsd_accept

  # The default destination is the one the environment names, as in every CUPS program.
  PRINTER=absent-queue check "PRINTER naming an absent queue: not ready" not_ready_within 10
}

# printer-state-reasons as a printer reports them: WANT is ready or not_ready.
scenario_reasons() {
  local reasons_table=(
    "none ready"
    "toner-low-warning ready"
    "offline-report ready"
    "media-empty-error not_ready"
    "media-jam not_ready"
    "door-open not_ready"
    "offline not_ready"
    "other-error not_ready"
    "toner-low-warning,cover-open-error not_ready"
  )
  local row reasons want reason_list
  for row in "${reasons_table[@]}"; do
    read -r reasons want <<<"$row"
    IFS=, read -r -a reason_list <<<"$reasons"
    "$probe" set-reasons "$CUPSD_QUEUE" "${reason_list[@]}" || {
      echo "FAIL: could not set printer-state-reasons $reasons"
      failures=$((failures + 1))
      continue
    }
    check "printer-state-reasons $reasons: $want" "$want"
  done
  "$probe" set-reasons "$CUPSD_QUEUE" none
  check "printer-state-reasons cleared: ready" ready
}

# No server and a refused port: not ready, and the job refused, at once.
scenario_unreachable() {
  local absent_socket=$CUPSD_DIR/run/absent.sock
  CUPS_SERVER=$absent_socket check "no server: not ready at once" not_ready_within 5
  CUPS_SERVER=$absent_socket check "no server: the job is refused at once" refused_within 5
  local closed_port
  closed_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0));
print(s.getsockname()[1])')
  CUPS_SERVER=127.0.0.1:$closed_port check "refused port: not ready at once" not_ready_within 5
}

# A server that takes connections and never answers: not ready, in bounded time.
scenario_silent() {
  local silent_socket=$CUPSD_DIR/run/silent.sock
  # It also ends should this shell be killed.
  cupsd_spawn python3 -c '
import os, socket, sys
shell = os.getppid()
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(sys.argv[1])
server.listen(4)
server.settimeout(0.5)
held = []
while os.getppid() == shell:
    try:
        held.append(server.accept()[0])
    except socket.timeout:
        pass
' "$silent_socket"
  silent_pid=$!
  cupsd_poll 50 test -S "$silent_socket"
  CUPS_SERVER=$silent_socket check "a server that never answers: not ready within 20 s" \
    not_ready_within 20
  CUPS_SERVER=$silent_socket check "a server that never answers: not ready within 3 s" \
    not_ready_within 3
  CUPS_SERVER=$silent_socket check "a server that never answers: the job refused within 3 s" \
    refused_within 3
  stop_silent
}

# A listener whose backlog is full: the connection is never made.
scenario_backlog() {
  local full_port_file=$CUPSD_DIR/full.port
  cupsd_spawn python3 -c '
import os, socket, sys, time
shell = os.getppid()
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(0)
held = []
for _ in range(4):  # fills the queue; later connections go unanswered
    client = socket.socket()
    client.setblocking(False)
    client.connect_ex(server.getsockname())
    held.append(client)
with open(sys.argv[1] + ".tmp", "w") as f:
    f.write(str(server.getsockname()[1]))
os.rename(sys.argv[1] + ".tmp", sys.argv[1])
while os.getppid() == shell:
    time.sleep(0.5)
' "$full_port_file"
  silent_pid=$!
  cupsd_poll 50 test -s "$full_port_file"
  local full_server
  full_server=127.0.0.1:$(cat "$full_port_file")
  CUPS_SERVER=$full_server check "a full backlog: not ready within 3 s" not_ready_within 3
  CUPS_SERVER=$full_server check "a full backlog: the job refused within 3 s" refused_within 3
  stop_silent
}

# The server frozen (stopped) with the queue ready: no answer comes.
scenario_frozen() {
  check "the server running: ready" ready
  check "the server frozen" cupsd_freeze
  check "a frozen server: not ready within 3 s" not_ready_within 3
  check "a frozen server: the job refused within 3 s" refused_within 3
  kill -CONT "$CUPSD_PID"
  # The thawed server first works through the requests it took in while frozen; the ready
  # test's own deadline is not for that.
  cupsd_poll 50 cupsd_answers
  check "the server thawed: ready again" ready
}

# A server that dies part way through a job: the job never counts as taken, and nothing
# reaches the printer. The jobs it created are left held on the real server; cancel them.
scenario_dying() {
  local jobs_before cut
  jobs_before=$(cupsd_job_count)
  for cut in create document data; do
    cupsd_start_dying_proxy "$cut"
    CUPS_SERVER=$CUPSD_PROXY_SOCKET check "the server dies at the $cut step: the job is refused" \
      refused_within 3
    cupsd_stop_pid "$CUPSD_PROXY_PID"
    cancel -a "$CUPSD_QUEUE" 2>/dev/null
  done
  check "the dying server: nothing reached the printer" nothing_more_since "$jobs_before"
}

# A server that stalls once a request is under way (support/stalling_cups_proxy.py): each
# wait for it may be short, yet the ready test and the job end by their own deadlines, and a
# job given up is cancelled on the server, which still answers a new connection.
scenario_stalling() {
  local row how from
  stalled() { CUPS_SERVER=$CUPSD_STALL_SOCKET "$@"; }
  for row in "silent start" "drip start" "stream start"; do
    read -r how from <<<"$row"
    cupsd_start_stalling_proxy "$how" "$from"
    check "$how from the first request: not ready within 1.5 s" stalled not_ready_within 1.5
    check "$how from the first request: the job refused within 2.5 s" stalled refused_within 2.5
    cupsd_stop_pid "$CUPSD_STALL_PID"
  done
  for row in "drip create" "silent document"; do
    read -r how from <<<"$row"
    cupsd_start_stalling_proxy "$how" "$from"
    check "$how from the $from request: the job refused within 2.5 s" stalled refused_within 2.5
    check "$how from the $from request: the job given up was cancelled" \
      test -z "$(lpstat -o "$CUPSD_QUEUE" 2>/dev/null)"
    cupsd_stop_pid "$CUPSD_STALL_PID"
    cancel -a "$CUPSD_QUEUE" 2>/dev/null
  done
  check "the stalling server: nothing reached the printer" nothing_more_since 0
}

# A server that does what Send-Document asks and withholds its answer: the job it took counts
# as printed once its state, asked for on a fresh connection, says so; when that goes
# unanswered too (the server hangs), its fate is unknown, never "refused", and the job is left
# to print.
scenario_withheld() {
  local how want row job
  stalled() { CUPS_SERVER=$CUPSD_STALL_SOCKET "$@"; }
  for row in "withhold sent" "hang unknown"; do
    read -r how want <<<"$row"
    cupsd_start_stalling_proxy "$how" document
    # The go-between's socket is there a moment before it takes connections.
    check "the go-between ($how) relays a ready test" cupsd_poll 50 stalled ready
    job=$(($(cupsd_job_count) + 1))
    check "the answer to the document withheld ($how): \"$want\" within 3 s" \
      stalled answer_within 3 "$want" print "Entry 4711" "$block"
    received=$(cupsd_wait_job "$job" 20) &&
      check "the answer to the document withheld ($how): the printer gets the job" \
        cmp "$received" "$block"
    cupsd_stop_pid "$CUPSD_STALL_PID"
  done
  check "the answers withheld: each job printed once" nothing_more_since 2
}

if [[ $scenario == all ]]; then
  for s in "${scenarios[@]}"; do "scenario_$s"; done
else
  "scenario_$scenario"
fi

if ((failures)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
