"""HTTP plumbing of the stand-in services: requests, responses, the route table and the server.

Every service module exposes register(server) and adds its routes to server.router. A request
first passes the fault table (a test may have scripted a misbehaviour for its path), then the
route table. Every client request (not the test-control endpoints) is kept in the wire log with
its header lines exactly as they arrived.
"""

import json
import sys
import threading
import traceback
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

CONTROL_PREFIXES = ("/__faults", "/__requests", "/__events", "/__reset", "/__health")
MAX_BODY = 64 * 1024 * 1024


class Request:
    """One parsed client request; header_lines are the raw lines without their line ends."""

    def __init__(self, method, target, version, header_lines, headers, body, client):
        self.method = method
        self.target = target
        parts = urllib.parse.urlsplit(target)
        self.path = parts.path
        self.query_string = parts.query
        self.query = {k: v[0] for k, v in urllib.parse.parse_qs(parts.query, keep_blank_values=True).items()}
        self.version = version
        self.header_lines = header_lines
        self.headers = headers
        self.body = body
        self.client = client

    def header_values(self, name):
        """Every value of a header, in arrival order (duplicates included)."""
        return self.headers.get_all(name) or []

    def json_body(self):
        return json.loads(self.body.decode("utf-8")) if self.body else None

    def is_control(self):
        return self.path.startswith(CONTROL_PREFIXES)


class Response:
    def __init__(self, status=200, body=b"", content_type="text/plain; charset=utf-8", headers=None):
        self.status = status
        self.body = body.encode("utf-8") if isinstance(body, str) else body
        self.headers = [("Content-Type", content_type)] if content_type else []
        self.headers += list(headers or [])

    @classmethod
    def json(cls, obj, status=200):
        text = json.dumps(obj, ensure_ascii=False, indent=1)
        return cls(status, text + "\n", "application/json; charset=utf-8")

    @classmethod
    def html(cls, text, status=200):
        return cls(status, text, "text/html; charset=utf-8")


class Router:
    """Routes by method, path and (optionally) required query values, e.g. c=site&a=writelog."""

    def __init__(self):
        self._routes = []

    def add(self, method, path, handler, query=None, prefix=False):
        self._routes.append((method, path, dict(query or {}), prefix, handler))

    def match(self, request):
        path_matched = False
        for method, path, query, prefix, handler in self._routes:
            if not (request.path.startswith(path) if prefix else request.path == path):
                continue
            if any(request.query.get(k) != v for k, v in query.items()):
                continue
            path_matched = True
            if method == request.method:
                return handler
        if path_matched:
            return lambda request: Response(405, "method not allowed\n")
        return None


class _RecordingReader:
    """Wraps the socket's read file and keeps every line read through readline(), so the request
    line and header lines can be kept byte for byte, in order, duplicates included."""

    def __init__(self, raw):
        self._raw = raw
        self.lines = []

    def readline(self, size=-1):
        line = self._raw.readline(size)
        self.lines.append(line)
        return line

    def read(self, size=-1):
        return self._raw.read(size)

    def close(self):
        self._raw.close()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "KestrovaStandin/1.0"

    def setup(self):
        super().setup()
        self.rfile = _RecordingReader(self.rfile)

    def log_message(self, fmt, *args):
        if not self.server.quiet:
            sys.stderr.write("%s %s\n" % (self.log_date_time_string(), fmt % args))

    def _dispatch(self):
        server = self.server
        self.close_connection = True
        try:
            body = self._read_body()
        except ValueError as err:
            self.send_response_object(Response(400, "bad request body: %s\n" % err))
            return
        request = Request(self.command, self.path, self.request_version, self._header_lines(),
                          self.headers, body, self.client_address)
        if not request.is_control():
            server.wire_log.record(request)
        fault = server.faults.take(request)
        if fault is not None:
            fault.serve(self, request)
            return
        handler = server.router.match(request)
        try:
            response = handler(request) if handler else Response(404, "not found\n")
        except Exception:  # a broken handler answers 500 instead of killing the connection thread
            response = Response(500, traceback.format_exc())
        self.send_response_object(response)

    do_GET = do_POST = do_PUT = do_DELETE = do_HEAD = do_OPTIONS = _dispatch

    def _header_lines(self):
        lines = []
        for raw in self.rfile.lines[1:]:
            if raw in (b"\r\n", b"\n", b""):
                break
            lines.append(raw.decode("latin-1").rstrip("\r\n"))
        self.rfile.lines = []
        return lines

    def _read_body(self):
        if "chunked" in (self.headers.get("Transfer-Encoding") or "").lower():
            return self._read_chunked()
        length = self.headers.get("Content-Length")
        if not length:
            return b""
        if not length.strip().isdigit() or int(length) > MAX_BODY:
            raise ValueError("Content-Length %r" % length)
        return self.rfile.read(int(length))

    def _read_chunked(self):
        body = b""
        while True:
            size = int(self.rfile.readline(1024).split(b";")[0], 16)
            if size == 0:
                self.rfile.readline(1024)
                return body
            if len(body) + size > MAX_BODY:
                raise ValueError("chunked body too large")
            body += self.rfile.read(size)
            self.rfile.readline(1024)

    def send_response_object(self, response):
        self.send_response(response.status)
        for name, value in response.headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(response.body)))
        self.send_header("Connection", "close")
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(response.body)
        self.wfile.flush()

    def write_raw(self, data):
        """Writes bytes as they are; faults use it to send broken answers."""
        self.wfile.write(data)
        self.wfile.flush()

    def status_and_headers(self, status, headers):
        """The status line and header block of an answer, for faults that write by hand."""
        reason = self.responses.get(status, ("Unknown",))[0]
        lines = ["HTTP/1.1 %d %s" % (status, reason), "Server: " + self.server_version,
                 "Date: " + self.date_time_string()]
        lines += ["%s: %s" % (name, value) for name, value in headers]
        return ("\r\n".join(lines) + "\r\n\r\n").encode("latin-1")


class StandinServer(ThreadingHTTPServer):
    """Threaded so a stalled answer never holds up another request."""

    daemon_threads = True
    # Several reports can arrive at once (each worker thread posts its own); the default backlog
    # of 5 makes a busy machine reset the connections beyond it.
    request_queue_size = 128

    def __init__(self, port, store, quiet=False):
        from . import faults, wire_log  # local: they import Response from here
        super().__init__(("127.0.0.1", port), Handler)
        self.quiet = quiet
        self.store = store
        self.router = Router()
        self.faults = faults.FaultTable(self)
        self.wire_log = wire_log.WireLog()
        self.stopping = threading.Event()

    @property
    def port(self):
        return self.server_address[1]

    def url(self, path="/"):
        return "http://127.0.0.1:%d%s" % (self.port, path)

    def stop(self):
        """Wakes stalled answers and ends serve_forever (call from another thread)."""
        self.stopping.set()
        self.shutdown()
        self.server_close()


def build_server(port=0, db_path=":memory:", quiet=False):
    """A server with every service registered; the caller runs serve_forever()."""
    from . import control, logging_service, store
    server = StandinServer(port, store.EventStore(db_path), quiet=quiet)
    for service in (control, logging_service):
        service.register(server)
    return server
