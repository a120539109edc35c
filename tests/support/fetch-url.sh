#!/usr/bin/env bash
# Stands in for the desktop's web browser in the tests' Wine prefix (Wine hands the addresses the
# program opens with the shell to this script): fetches a loopback address once, so the stand-in
# server records that the page was opened. Anything else is ignored.
case "${1:-}" in
  http://127.0.0.1:*) exec curl -s -o /dev/null --max-time 10 "$1" ;;
esac
exit 0
