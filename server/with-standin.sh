#!/usr/bin/env bash
# Runs a command next to a private stand-in server on a free loopback port, then stops the server.
# The command finds it through KESTROVA_STANDIN_PORT, KESTROVA_STANDIN_URL and KESTROVA_STANDIN_DB
# (Wine passes these on to Windows programs). The server's log is shown when the command fails.
# KESTROVA_STANDIN_PACKAGE, when set, names the package file the download paths serve.
#   server/with-standin.sh COMMAND [ARGS...]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../tests/support/service-around.sh
. "$here/../tests/support/service-around.sh"
service_begin kestrova-standin
log=$service_dir/server.log
service_start "$log" /usr/bin/python3 "$here/standin.py" --port 0 --port-file "$service_dir/port" \
  --db "$service_dir/events.sqlite3" ${KESTROVA_STANDIN_PACKAGE:+--package "$KESTROVA_STANDIN_PACKAGE"}
service_wait 200 test -s "$service_dir/port" ||
  service_give_up "with-standin: the stand-in server did not start" "$log"
KESTROVA_STANDIN_PORT=$(cat "$service_dir/port")
export KESTROVA_STANDIN_PORT
export KESTROVA_STANDIN_URL="http://127.0.0.1:$KESTROVA_STANDIN_PORT"
export KESTROVA_STANDIN_DB="$service_dir/events.sqlite3"
service_run "stand-in server" "$log" 200 "$@"
