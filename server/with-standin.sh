#!/usr/bin/env bash
# Runs a command next to a private stand-in server on a free loopback port, then stops the server.
# The command finds it through KESTROVA_STANDIN_PORT, KESTROVA_STANDIN_URL and KESTROVA_STANDIN_DB
# (Wine passes these on to Windows programs). The server's log is shown when the command fails.
#   server/with-standin.sh COMMAND [ARGS...]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d "${TMPDIR:-/tmp}/kestrova-standin.XXXXXX")
/usr/bin/python3 "$here/standin.py" --port 0 --port-file "$dir/port" --db "$dir/events.sqlite3" \
  >"$dir/server.log" 2>&1 &
server=$!
cleanup() {
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
for _ in $(seq 200); do
  [ -s "$dir/port" ] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.05
done
if [ ! -s "$dir/port" ]; then
  echo "with-standin: the stand-in server did not start" >&2
  cat "$dir/server.log" >&2
  exit 1
fi
export KESTROVA_STANDIN_PORT=$(cat "$dir/port")
export KESTROVA_STANDIN_URL="http://127.0.0.1:$KESTROVA_STANDIN_PORT"
export KESTROVA_STANDIN_DB="$dir/events.sqlite3"
"$@"
rc=$?
if [ $rc -ne 0 ]; then
  echo "---- stand-in server log ----" >&2
  tail -n 200 "$dir/server.log" >&2
fi
exit $rc
