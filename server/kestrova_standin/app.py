"""HTTP plumbing of the stand-in services: the route table and the server.

Every service module exposes register(server) and adds its routes to server.router. A request
first passes the fault table (a test may have scripted a misbehaviour for its path), then the
route table. Every client request (not the test-control endpoints) is kept in the request log
with its header lines exactly as they arrived, and with what it was answered.
"""

import sys
import threading
import traceback
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from . import cdn, control, faults, logging_service, package_service, pages, request_log, store
from .messages import Request, Response

MAX_BODY = 64 * 1024 * 1024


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


class _CountingWriter:
    """Wraps the socket's write file and keeps the answer's head, so the request log can say what
    went out whoever wrote it: a route's answer or a fault writing by hand."""

    HEAD_LIMIT = 16 * 1024

    def __init__(self, raw):
        self._raw = raw
        self._head = b""
        self._head_length = None  # bytes up to and including the blank line, once seen
        self.written = 0

    def write(self, data):
        if self._head_length is None and len(self._head) < self.HEAD_LIMIT:
            self._head += bytes(data[:self.HEAD_LIMIT])
            end = self._head.find(b"\r\n\r\n")
            if end >= 0:
                self._head_length = end + 4
        written = self._raw.write(data)
        self.written += len(data)
        return written

    def flush(self):
        self._raw.flush()

    def close(self):
        self._raw.close()

    @property
    def closed(self):
        return self._raw.closed

    def status(self):
        """The status of the answer sent, None if no status line went out."""
        parts = self._head.split(b"\r\n", 1)[0].split()
        return int(parts[1]) if len(parts) > 1 and parts[1].isdigit() else None

    def body_bytes(self):
        return None if self._head_length is None else self.written - self._head_length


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
        if request.is_control():
            self.send_response_object(self.route_response(request))
            return
        server.request_log.record(request)
        fault = server.faults.take(request)
        self.wfile = _CountingWriter(self.wfile)
        error = None
        try:
            if fault is not None:
                fault.serve(self, request)
            else:
                self.send_response_object(self.route_response(request))
        except OSError as err:  # the client went away mid-answer; that is part of the record
            error = "%s: %s" % (type(err).__name__, err)
        server.request_log.finish(request, fault=fault and fault.mode, status=self.wfile.status(),
                                  body_bytes=self.wfile.body_bytes(), error=error)

    def route_response(self, request):
        """What the route table answers to the request (404 if no route takes it)."""
        handler = self.server.router.match(request)
        try:
            response = handler(request) if handler else Response(404, "not found\n")
        except Exception:  # a broken handler answers 500 instead of killing the connection thread
            response = Response(500, traceback.format_exc())
        self.server.request_log.note_findings(request)
        return response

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

    def __init__(self, port, data_store, quiet=False):
        super().__init__(("127.0.0.1", port), Handler)
        self.quiet = quiet
        self.store = data_store
        self.router = Router()
        self.faults = faults.FaultTable(self)
        self.request_log = request_log.RequestLog(data_store)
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


def build_server(port=0, db_path=":memory:", quiet=False, package=None, runtime=None):
    """A server with every service registered; the caller runs serve_forever(). `package` is the
    file the download paths serve, `runtime` the file both runtime installer paths serve (tests
    may set either later through the control API)."""
    server = StandinServer(port, store.Store(db_path), quiet=quiet)
    for service in (control, logging_service, pages, package_service, cdn):
        service.register(server)
    server.package.start_with(package)
    server.runtime.start_with(runtime)
    return server
