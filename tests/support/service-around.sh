# shellcheck shell=bash
# Sourced by the with-*.sh wrappers that run a command next to a private helper service (the
# stand-in server, tinyproxy) on a free loopback port. Not a program of its own.
#   service_begin NAME                 private directory $service_dir; on exit the service is
#                                      stopped and the directory removed
#   service_start OUTPUT COMMAND...    starts COMMAND in the background, its output to OUTPUT
#   service_wait TRIES CHECK...        polls CHECK every 50 ms until it holds, the service dies
#                                      or TRIES polls are done; returns CHECK's last result
#   service_stop                       stops the service and waits for it
#   service_give_up MESSAGE FILE...    says that the service did not start, shows FILEs, exits 1
#   service_run TITLE LOG LINES COMMAND...
#                                      runs COMMAND and exits with its status; on failure the
#                                      last LINES of LOG are shown under TITLE first
#   service_free_port, service_listening PORT: a port free right now; whether PORT takes calls

service_pid=
service_dir=

service_begin() {
  service_dir=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
  trap 'service_stop; rm -rf "$service_dir"' EXIT
}

service_start() {
  local output=$1
  shift
  "$@" >"$output" 2>&1 &
  service_pid=$!
}

service_wait() {
  local tries=$1
  shift
  for _ in $(seq "$tries"); do
    "$@" && return 0
    kill -0 "$service_pid" 2>/dev/null || break
    sleep 0.05
  done
  "$@"
}

service_stop() {
  [ -n "$service_pid" ] || return 0
  kill "$service_pid" 2>/dev/null
  wait "$service_pid" 2>/dev/null
  service_pid=
}

service_give_up() {
  echo "$1" >&2
  shift
  cat "$@" >&2
  exit 1
}

service_run() {
  local title=$1 log=$2 lines=$3 rc
  shift 3
  "$@"
  rc=$?
  if [ $rc -ne 0 ]; then
    echo "---- $title log ----" >&2
    tail -n "$lines" "$log" >&2
  fi
  exit $rc
}

service_free_port() {
  /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

service_listening() {
  /usr/bin/python3 -c 'import socket, sys; socket.create_connection(("127.0.0.1", int(sys.argv[1])), 1).close()' "$1" 2>/dev/null
}
