#!/usr/bin/env bash
# Runs a command next to a private tinyproxy on a free loopback port, then stops the proxy.
# The command finds it through KESTROVA_TEST_PROXY_PORT and reads what it forwarded in the file
# KESTROVA_TEST_PROXY_LOG (Wine passes both on to Windows programs).
#   tests/report/with-tinyproxy.sh COMMAND [ARGS...]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../support/service-around.sh
. "$here/../support/service-around.sh"
service_begin kestrova-proxy
log=$service_dir/tinyproxy.log

# The port is picked before tinyproxy binds it; should another process take it in between,
# start again on another one.
for _ in 1 2 3 4 5; do
  port=$(service_free_port)
  cat >"$service_dir/tinyproxy.conf" <<CONF
Port $port
Listen 127.0.0.1
Timeout 30
MaxClients 20
Allow 127.0.0.1
LogLevel Info
LogFile "$log"
CONF
  : >"$log"
  service_start "$service_dir/stdout.log" /usr/bin/tinyproxy -d -c "$service_dir/tinyproxy.conf"
  service_wait 100 service_listening "$port" && break
  service_stop
done
[ -n "$service_pid" ] ||
  service_give_up "with-tinyproxy: tinyproxy did not start" "$service_dir/stdout.log" "$log"
export KESTROVA_TEST_PROXY_PORT=$port
export KESTROVA_TEST_PROXY_LOG=$log
service_run tinyproxy "$log" 100 "$@"
