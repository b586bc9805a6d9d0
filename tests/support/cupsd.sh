# A throwaway CUPS server for tests, sourced by bash test scripts.
#
# cupsd_start brings up, in a fresh temporary folder, a cupsd with its own configuration and
# spool listening on a unix socket in that folder, a raw queue q1 (the server's default) whose
# device is socket://127.0.0.1:PORT, and a loopback listener on PORT standing in for the
# printer: each connection it takes (one per job) is stored as jobs/N.bin in the folder.
# It exports CUPS_SERVER (and CUPS_SERVERROOT) so that every CUPS client started afterwards
# talks to this server; a ~/.cups/lpoptions naming another default would still win.
# Everything is started and stopped by process id. cupsd_start adds cupsd_cleanup to the EXIT
# trap in place (keeping the handler already there); a caller that sets its EXIT trap later
# must call cupsd_cleanup from it. A watchdog cleans up if the shell is killed outright.
#
# Needs root (cupsd runs its jobs as lp), cups, cups-client and python3.

CUPSD_DIR=""          # the temporary folder holding configuration, spool, logs and jobs
CUPSD_PID=""          # the cupsd process
CUPSD_LISTENER_PID="" # the stand-in printer
CUPSD_WATCHDOG_PID="" # cleans up should the test shell be killed before its cleanup runs
CUPSD_PORT=""         # the loopback port the stand-in printer listens on
CUPSD_QUEUE=q1        # the raw queue, default destination of the server
# The folder of this file and of the Python programs it starts.
CUPSD_SUPPORT_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# cupsd_require: exits with 77 (skipped) unless this shell can run a throwaway server:
# root (cupsd runs its jobs as lp), cupsd and python3.
cupsd_require() {
  if [ "$(id -u)" -ne 0 ] || ! command -v cupsd >/dev/null || ! command -v python3 >/dev/null; then
    echo "SKIP: needs root, cupsd (Debian's cups) and python3"
    exit 77
  fi
}

# cupsd_setup: what a test using the server begins with: cupsd_require, then cupsd_start,
# exiting with 1 (failed) when the server does not come up.
cupsd_setup() {
  cupsd_require
  cupsd_start || exit 1
}

# cupsd_fail MESSAGE: says why the server could not be brought up, with its error log.
cupsd_fail() {
  echo "cupsd.sh: $*" >&2
  if [ -n "$CUPSD_DIR" ] && [ -s "$CUPSD_DIR/log/error_log" ]; then
    tail -n 20 "$CUPSD_DIR/log/error_log" >&2
  fi
  return 1
}

# cupsd_poll TENTHS COMMAND...: runs COMMAND every 0.1 s until it succeeds; fails after TENTHS.
cupsd_poll() {
  local tries=$1
  shift
  while ((tries-- > 0)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# cupsd_answers: true when the server answers a request (lpstat -r ends with 0 either way
# and only says whether it did).
cupsd_answers() { [[ $(lpstat -r 2>/dev/null) == "scheduler is running" ]]; }

# cupsd_spawn COMMAND...: runs COMMAND in the background as one process, $! being its pid.
cupsd_spawn() {
  # Without exec, bash may keep a subshell that runs this shell's EXIT trap when it ends.
  (
    trap - EXIT INT TERM
    exec "$@"
  ) &
}

# cupsd_start: starts server, queue, listener and watchdog, exports CUPS_SERVER, sets the trap.
cupsd_start() {
  CUPSD_DIR=$(mktemp -d "${TMPDIR:-/tmp}/quillory-cupsd.XXXXXX") || return 1
  local previous_trap
  previous_trap=$(trap -p EXIT)
  if [ -n "$previous_trap" ]; then
    # trap -p prints "trap -- 'HANDLER' EXIT", quoted for the shell.
    local -a words
    eval "words=($previous_trap)"
    # shellcheck disable=SC2064  # the earlier handler is fixed now, on purpose
    trap "cupsd_cleanup; ${words[2]}" EXIT
  else
    trap cupsd_cleanup EXIT
  fi
  # So that Ctrl-C or a TERM still runs the cleanup, unless the caller handles them already.
  [ -n "$(trap -p INT)" ] || trap 'exit 130' INT
  [ -n "$(trap -p TERM)" ] || trap 'exit 143' TERM

  local d=$CUPSD_DIR
  mkdir -p "$d"/{spool/tmp,cache,log,state,run,ppd,ssl,jobs} || return 1
  cat >"$d/cupsd.conf" <<EOF
Listen $d/run/cups.sock
Browsing Off
WebInterface No
LogLevel info
MaxLogSize 0
<Location />
  Order allow,deny
  Allow all
</Location>
EOF
  cat >"$d/cups-files.conf" <<EOF
ServerRoot $d
RequestRoot $d/spool
TempDir $d/spool/tmp
CacheDir $d/cache
StateDir $d/state
ServerKeychain $d/ssl
AccessLog $d/log/access_log
ErrorLog $d/log/error_log
PageLog $d/log/page_log
User lp
Group lp
SystemGroup root
EOF
  # The jobs run as lp and must reach the spool through the folder.
  chmod 755 "$d"
  chgrp -R lp "$d/spool" "$d/cache" "$d/state" && chmod 770 "$d/spool" "$d/cache" "$d/state" &&
    chmod 1770 "$d/spool/tmp" || return 1

  cupsd_spawn cupsd -c "$d/cupsd.conf" -s "$d/cups-files.conf" -f >"$d/log/cupsd.out" 2>&1
  CUPSD_PID=$!
  export CUPS_SERVER=$d/run/cups.sock
  # Clients read client.conf and lpoptions from here, not from the machine's /etc/cups.
  export CUPS_SERVERROOT=$d
  cupsd_poll 100 cupsd_answers || {
    cupsd_fail "cupsd did not come up"
    return 1
  }

  cupsd_start_listener || return 1
  # Debian 12 warns that raw queues are deprecated; they still pass jobs through unchanged.
  lpadmin -p "$CUPSD_QUEUE" -E -v "socket://127.0.0.1:$CUPSD_PORT" -m raw \
    >"$d/log/lpadmin.out" 2>&1 || {
    cat "$d/log/lpadmin.out" >&2
    cupsd_fail "lpadmin could not create $CUPSD_QUEUE"
    return 1
  }
  lpadmin -d "$CUPSD_QUEUE" >>"$d/log/lpadmin.out" 2>&1 || {
    cupsd_fail "lpadmin could not make $CUPSD_QUEUE the default"
    return 1
  }
  cupsd_start_watchdog
}

# cupsd_start_watchdog: (used by cupsd_start) stops everything if this shell dies uncleanly.
cupsd_start_watchdog() {
  # A test killed outright (a CTest timeout sends SIGKILL) runs no trap.
  cupsd_spawn python3 -c '
import os, shutil, signal, sys, time
shell, folder, pids = int(sys.argv[1]), sys.argv[2], [int(p) for p in sys.argv[3:]]
def alive(pid):
    try:
        os.kill(pid, 0)
        return True
    except OSError:
        return False
while alive(shell):
    time.sleep(0.5)
for pid in pids:
    try:
        os.kill(pid, signal.SIGTERM)
    except OSError:
        pass
for _ in range(50):
    if not any(alive(pid) for pid in pids):
        break
    time.sleep(0.1)
shutil.rmtree(folder, ignore_errors=True)
' "$$" "$CUPSD_DIR" "$CUPSD_LISTENER_PID" "$CUPSD_PID" >/dev/null 2>&1
  CUPSD_WATCHDOG_PID=$!
}

# cupsd_start_listener: (used by cupsd_start) starts the stand-in printer on a free port.
cupsd_start_listener() {
  # Binding port 0 lets the kernel choose a free port, which the listener then reports.
  cupsd_spawn python3 -c '
import os, socket, sys
folder = sys.argv[1]
server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
server.bind(("127.0.0.1", 0))
server.listen(4)
with open(os.path.join(folder, "port.tmp"), "w") as f:
    f.write(str(server.getsockname()[1]))
os.rename(os.path.join(folder, "port.tmp"), os.path.join(folder, "port"))
count = 0
while True:
    connection, _ = server.accept()
    count += 1
    part = os.path.join(folder, "jobs", "%d.part" % count)
    with open(part, "wb") as out:
        while True:
            data = connection.recv(65536)
            if not data:
                break
            out.write(data)
    connection.close()
    os.rename(part, os.path.join(folder, "jobs", "%d.bin" % count))
' "$CUPSD_DIR" >"$CUPSD_DIR/log/listener.out" 2>&1
  CUPSD_LISTENER_PID=$!
  cupsd_poll 100 test -s "$CUPSD_DIR/port" || {
    cupsd_fail "the listener did not start"
    return 1
  }
  CUPSD_PORT=$(cat "$CUPSD_DIR/port")
}

# cupsd_job_count: prints how many jobs the stand-in printer has received in full.
cupsd_job_count() {
  local files=("$CUPSD_DIR"/jobs/*.bin)
  [ -e "${files[0]}" ] || files=()
  echo "${#files[@]}"
}

# cupsd_wait_job N [SECONDS]: waits (default 20 s) until job N has arrived; prints its file.
cupsd_wait_job() {
  local file=$CUPSD_DIR/jobs/$1.bin tenths=$((${2:-20} * 10))
  cupsd_poll "$tenths" test -e "$file" || {
    cupsd_fail "job $1 did not reach the printer"
    return 1
  }
  echo "$file"
}

# cupsd_queue_idle [SECONDS]: waits (default 20 s) until the server holds no unfinished job.
cupsd_queue_idle() {
  cupsd_poll "$((${1:-20} * 10))" cupsd_no_jobs_left
}

# cupsd_no_jobs_left: (used by cupsd_queue_idle) true when lpstat lists no pending job.
cupsd_no_jobs_left() {
  [ -z "$(lpstat -o "$CUPSD_QUEUE" 2>/dev/null)" ]
}

# cupsd_disable: stops the queue (cupsdisable); jobs are then held, not printed.
cupsd_disable() { cupsdisable "$CUPSD_QUEUE"; }

# cupsd_enable: starts the queue again (cupsenable).
cupsd_enable() { cupsenable "$CUPSD_QUEUE"; }

# cupsd_reject: makes the queue refuse new jobs (cupsreject).
cupsd_reject() { cupsreject "$CUPSD_QUEUE"; }

# cupsd_accept: makes the queue take new jobs again (cupsaccept).
cupsd_accept() { cupsaccept "$CUPSD_QUEUE"; }

# cupsd_is_child PID: true while PID is a live child of this shell. Once a child has ended
# and been reaped, its id may soon belong to some other process on a busy machine, so no
# signal goes to an id that fails this.
cupsd_is_child() {
  local state parent
  read -r state parent < <(awk '/^State:/ { s = $2 } /^PPid:/ { p = $2 } END { print s, p }' \
    "/proc/$1/status" 2>/dev/null)
  [ -n "$parent" ] && [ "$state" != Z ] && { [ "$parent" = "$$" ] || [ "$parent" = "$BASHPID" ]; }
}

# cupsd_stop_pid PID: ends PID, a child of this shell, with TERM, then KILL if it outlives
# 5 s, and reaps it.
cupsd_stop_pid() {
  local pid=$1
  [ -n "$pid" ] || return 0
  if cupsd_is_child "$pid"; then
    kill -TERM "$pid" 2>/dev/null
    cupsd_poll 50 eval "! cupsd_is_child $pid" || kill -KILL "$pid" 2>/dev/null
  fi
  wait "$pid" 2>/dev/null
  return 0
}

# cupsd_freeze: stops cupsd (SIGSTOP) and waits until the system shows it stopped, so that
# what follows meets a server that cannot answer; fails, saying how cupsd stands, if it
# never does.
cupsd_freeze() {
  kill -STOP "$CUPSD_PID" || return 1
  cupsd_stopped() { [[ $(cut -d ' ' -f 3 "/proc/$CUPSD_PID/stat" 2>/dev/null) == [Tt] ]]; }
  cupsd_poll 50 cupsd_stopped && return 0
  echo "cupsd.sh: cupsd (process $CUPSD_PID) did not stop:" \
    "$(ps -o pid=,stat=,args= -p "$CUPSD_PID" 2>&1)" >&2
  return 1
}

# cupsd_cleanup: stops the listener and cupsd (which ends its own jobs) and removes the folder.
cupsd_cleanup() {
  cupsd_stop_pid "$CUPSD_WATCHDOG_PID"
  CUPSD_WATCHDOG_PID=""
  cupsd_stop_pid "$CUPSD_LISTENER_PID"
  CUPSD_LISTENER_PID=""
  cupsd_stop_pid "$CUPSD_PID"
  CUPSD_PID=""
  if [ -n "$CUPSD_DIR" ] && [ -d "$CUPSD_DIR" ]; then
    rm -rf "$CUPSD_DIR"
  fi
  CUPSD_DIR=""
}

# cupsd_start_dying_proxy CUT: starts, on $CUPSD_DIR/run/proxy.sock, a go-between for the
# server that relays everything until the client's request reaches CUT (create, document or
# data; see dying_cups_proxy.py), then dies as a server would. Point CUPS_SERVER at
# $CUPSD_PROXY_SOCKET to use it; $CUPSD_PROXY_PID is its process; it ends by itself once it
# has died.
cupsd_start_dying_proxy() {
  CUPSD_PROXY_SOCKET=$CUPSD_DIR/run/proxy.sock
  rm -f "$CUPSD_PROXY_SOCKET"
  # -B: the module both go-betweens import leaves no compiled copy in the source tree.
  cupsd_spawn python3 -B "$CUPSD_SUPPORT_DIR/dying_cups_proxy.py" "$CUPSD_PROXY_SOCKET" \
    "$CUPSD_DIR/run/cups.sock" "$1"
  CUPSD_PROXY_PID=$!
  cupsd_poll 50 test -S "$CUPSD_PROXY_SOCKET"
}

# cupsd_start_stalling_proxy HOW FROM: starts, on $CUPSD_DIR/run/stall.sock, a go-between
# for the server (support/stalling_cups_proxy.py) that relays each connection until its
# request reaches FROM (start, create or document) and then stalls it HOW (silent, drip or
# stream); new connections are still relayed. Point CUPS_SERVER at $CUPSD_STALL_SOCKET to use it;
# $CUPSD_STALL_PID is its process, which ends with this shell or by cupsd_stop_pid.
cupsd_start_stalling_proxy() {
  CUPSD_STALL_SOCKET=$CUPSD_DIR/run/stall.sock
  rm -f "$CUPSD_STALL_SOCKET"
  cupsd_spawn python3 -B "$CUPSD_SUPPORT_DIR/stalling_cups_proxy.py" \
    "$CUPSD_STALL_SOCKET" "$CUPSD_DIR/run/cups.sock" "$1" "$2"
  CUPSD_STALL_PID=$!
  cupsd_poll 50 test -S "$CUPSD_STALL_SOCKET"
}
