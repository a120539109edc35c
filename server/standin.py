#!/usr/bin/python3
"""Starts the local stand-in services on a loopback port.

  /usr/bin/python3 server/standin.py [--port 18080] [--db FILE] [--port-file FILE] [--package FILE]
                                    [--runtime FILE]
                                    [--quiet]

--port 0 takes a free port; the chosen port is printed and, with --port-file, written to that
file (atomically, so a reader never sees half a number). SIGTERM and SIGINT stop the server.
"""

import argparse
import os
import signal
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from kestrova_standin.app import build_server  # noqa: E402


def write_port_file(path, port):
    temp = "%s.%d.tmp" % (path, os.getpid())
    with open(temp, "w") as out:
        out.write("%d\n" % port)
    os.replace(temp, path)


def main():
    parser = argparse.ArgumentParser(description="Kestrova local stand-in services")
    parser.add_argument("--port", type=int, default=18080, help="TCP port on 127.0.0.1 (0: any free port)")
    parser.add_argument("--db", default=":memory:", help="SQLite file for the event reports")
    parser.add_argument("--port-file", help="write the port number to this file once listening")
    parser.add_argument("--package", help="the package file the download paths serve")
    parser.add_argument("--runtime", help="the file both runtime installer paths serve")
    parser.add_argument("--quiet", action="store_true", help="do not log every request to stderr")
    args = parser.parse_args()

    if args.package and not os.path.isfile(args.package):
        parser.error("--package %s: no such file" % args.package)
    if args.runtime and not os.path.isfile(args.runtime):
        parser.error("--runtime %s: no such file" % args.runtime)
    server = build_server(args.port, args.db, quiet=args.quiet, package=args.package,
                          runtime=args.runtime)
    stop = lambda signum, frame: threading.Thread(target=server.stop).start()
    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    print("kestrova stand-in listening on %s (db %s)" % (server.url(), args.db), flush=True)
    if args.port_file:
        write_port_file(args.port_file, server.port)
    server.serve_forever()
    server.store.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
