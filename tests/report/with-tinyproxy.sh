#!/usr/bin/env bash
# Runs a command next to a private tinyproxy on a free loopback port, then stops the proxy.
# The command finds it through KESTROVA_TEST_PROXY_PORT and reads what it forwarded in the file
# KESTROVA_TEST_PROXY_LOG (Wine passes both on to Windows programs).
#   tests/report/with-tinyproxy.sh COMMAND [ARGS...]
set -uo pipefail
dir=$(mktemp -d "${TMPDIR:-/tmp}/kestrova-proxy.XXXXXX")
proxy=
cleanup() {
  [ -n "$proxy" ] && kill "$proxy" 2>/dev/null && wait "$proxy" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

free_port() {
  /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
listening() {
  /usr/bin/python3 -c 'import socket, sys; socket.create_connection(("127.0.0.1", int(sys.argv[1])), 1).close()' "$1" 2>/dev/null
}

# The port is picked before tinyproxy binds it; should another process take it in between,
# start again on another one.
for _ in 1 2 3 4 5; do
  port=$(free_port)
  cat >"$dir/tinyproxy.conf" <<CONF
Port $port
Listen 127.0.0.1
Timeout 30
MaxClients 20
Allow 127.0.0.1
LogLevel Info
LogFile "$dir/tinyproxy.log"
CONF
  : >"$dir/tinyproxy.log"
  /usr/bin/tinyproxy -d -c "$dir/tinyproxy.conf" >"$dir/stdout.log" 2>&1 &
  proxy=$!
  for _ in $(seq 100); do
    listening "$port" && break
    kill -0 "$proxy" 2>/dev/null || break
    sleep 0.05
  done
  listening "$port" && break
  kill "$proxy" 2>/dev/null; wait "$proxy" 2>/dev/null
  proxy=
done
if [ -z "$proxy" ]; then
  echo "with-tinyproxy: tinyproxy did not start" >&2
  cat "$dir/stdout.log" "$dir/tinyproxy.log" >&2
  exit 1
fi
export KESTROVA_TEST_PROXY_PORT=$port
export KESTROVA_TEST_PROXY_LOG=$dir/tinyproxy.log
"$@"
rc=$?
if [ $rc -ne 0 ]; then
  echo "---- tinyproxy log ----" >&2
  tail -n 100 "$dir/tinyproxy.log" >&2
fi
exit $rc
