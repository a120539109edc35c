"""Scripted misbehaviour per path, for tests of the clients' failure handling.

A test adds faults with POST /__faults; each names a path and a mode and applies to the next
`count` requests of that path (-1: until cleared). Several faults of one path apply in the order
they were added, so a test can script "first attempt breaks, second one answers". A fault path
without a "?" matches the path whatever the query; one with a query matches requests of that
path that carry each of its query values, whatever else they carry (so
"/caller?c=site&a=downloadPackage" catches the package-service request for any bits and channel).

Modes and their parameters (all optional except those marked). stall and truncate send the
path's own answer instead of their body when given from_route=true (e.g. a package cut short).
  respond        status=200, body | body_b64, headers={name: value} or [[name, value], ...],
                 content_type="text/plain; charset=utf-8"
  redirect_loop  status=302; answers with a Location of the request's own target
  redirect_chain hops (required, >= 1), status=302, final_status=200, body | body_b64; the request
                 is sent through `hops` redirects before the final answer
  stall          seconds=30, after_bytes=0 (bytes of the body sent before the stall; -1 sends
                 nothing at all), body | body_b64 (default 64 "x"), length=len(body) (declared),
                 status=200, then="close" | "finish" (send the rest of the body after the stall)
  truncate       body | body_b64 (default 1024 bytes), send_bytes=len(body)//2,
                 length=len(body) (declared Content-Length), status=200; the connection is closed
                 after send_bytes bytes of the body
  zero_byte      body | body_b64 (default "before\\0after"), status=200
  close          the connection is closed without an answer
  slow           the path's own answer at a bounded rate: rate=65536 (bytes per second),
                 omit_length=false (true: no Content-Length, the end of the body is the close)
  no_length      the path's own answer at full speed, without Content-Length
"""

import base64
import binascii
import itertools
import threading
import time
import urllib.parse

from .messages import Response

MODES = ("respond", "redirect_loop", "redirect_chain", "stall", "truncate", "zero_byte", "close",
         "slow", "no_length")
# A paced answer goes out in steps of at most this many bytes, and at least 20 steps a second.
PACE_STEP = 16 * 1024
REDIRECT_PREFIX = "/__redirect/"


class FaultError(ValueError):
    pass


def _body_param(definition):
    """The body a fault sends, None when it names none."""
    if "body_b64" in definition:
        try:
            return base64.b64decode(str(definition["body_b64"]), validate=True)
        except binascii.Error as err:
            raise FaultError("body_b64 is not Base64: %s" % err) from None
    if "body" in definition:
        return str(definition["body"]).encode("utf-8")
    return None


def _headers_param(definition):
    headers = definition.get("headers") or []
    if isinstance(headers, dict):
        headers = list(headers.items())
    return [(str(name), str(value)) for name, value in headers]


class Fault:
    _ids = itertools.count(1)

    def __init__(self, definition):
        if not isinstance(definition, dict):
            raise FaultError("a fault is a JSON object")
        self.definition = dict(definition)
        self.path = definition.get("path")
        self.mode = definition.get("mode")
        self.method = definition.get("method")
        if not isinstance(self.path, str) or not self.path.startswith("/"):
            raise FaultError("fault needs a \"path\" starting with /")
        if self.mode not in MODES:
            raise FaultError("unknown fault mode %r (known: %s)" % (self.mode, ", ".join(MODES)))
        try:
            self.count = int(definition.get("count", 1))
            self.status = int(definition.get("status", 302 if "redirect" in self.mode else 200))
            self.hops = int(definition.get("hops", 0))
            self.seconds = float(definition.get("seconds", 30))
            self.rate = int(definition.get("rate", 65536))
        except (TypeError, ValueError) as err:
            raise FaultError("bad number in fault: %s" % err) from None
        if self.count == 0 or self.count < -1:
            raise FaultError("count must be positive or -1")
        if self.mode == "redirect_chain" and self.hops < 1:
            raise FaultError("redirect_chain needs hops >= 1")
        if self.rate < 1:
            raise FaultError("rate must be at least 1 byte per second")
        self.body = _body_param(definition)
        self.id = next(self._ids)
        self.served = 0

    def _body(self, default, handler=None, request=None):
        if self.definition.get("from_route") and handler is not None:
            return handler.route_response(request).body
        return default if self.body is None else self.body

    def matches(self, request):
        if self.method and self.method != request.method:
            return False
        path, _, query = self.path.partition("?")
        if path != request.path:
            return False
        wanted = urllib.parse.parse_qsl(query, keep_blank_values=True)
        return all(request.query.get(name) == value for name, value in wanted)

    def describe(self):
        return dict(self.definition, id=self.id, served=self.served, remaining=self.count)

    # Serving: each mode writes its answer (or none) on the handler's connection.

    def serve(self, handler, request):
        getattr(self, "_serve_" + self.mode)(handler, request)

    def _serve_respond(self, handler, request):
        response = Response(self.status, self._body(b""),
                            self.definition.get("content_type", "text/plain; charset=utf-8"),
                            _headers_param(self.definition))
        handler.send_response_object(response)

    def _serve_redirect_loop(self, handler, request):
        handler.send_response_object(Response(self.status, b"", None, [("Location", request.target)]))

    def _serve_redirect_chain(self, handler, request):
        handler.send_response_object(Response(self.status, b"", None,
                                              [("Location", "%s%d/1" % (REDIRECT_PREFIX, self.id))]))

    def serve_hop(self, hop):
        """The answer at hop `hop` (1-based) of this chain: the next redirect or the final body."""
        if hop < self.hops:
            return Response(self.status, b"", None,
                            [("Location", "%s%d/%d" % (REDIRECT_PREFIX, self.id, hop + 1))])
        return Response(int(self.definition.get("final_status", 200)), self._body(b"end of redirects\n"))

    def _serve_stall(self, handler, request):
        body = self._body(b"x" * 64, handler, request)
        after = int(self.definition.get("after_bytes", 0))
        if after >= 0:
            length = int(self.definition.get("length", len(body)))
            handler.write_raw(handler.status_and_headers(self.status, [
                ("Content-Type", "application/octet-stream"), ("Content-Length", str(length)),
                ("Connection", "close")]) + body[:after])
        handler.server.stopping.wait(self.seconds)
        if after >= 0 and self.definition.get("then", "close") == "finish":
            handler.write_raw(body[after:])

    def _serve_truncate(self, handler, request):
        body = self._body(bytes(range(256)) * 4, handler, request)
        sent = int(self.definition.get("send_bytes", len(body) // 2))
        length = int(self.definition.get("length", len(body)))
        handler.write_raw(handler.status_and_headers(self.status, [
            ("Content-Type", "application/octet-stream"), ("Content-Length", str(length)),
            ("Connection", "close")]) + body[:sent])

    def _serve_zero_byte(self, handler, request):
        handler.send_response_object(Response(self.status, self._body(b"before\0after"),
                                              "text/plain"))

    def _serve_close(self, handler, request):
        pass  # the handler closes the connection without a word

    def _serve_slow(self, handler, request):
        self._send_paced(handler, handler.route_response(request), self.rate,
                         not self.definition.get("omit_length", False))

    def _serve_no_length(self, handler, request):
        rate = int(self.definition["rate"]) if "rate" in self.definition else None
        self._send_paced(handler, handler.route_response(request), rate, False)

    @staticmethod
    def _send_paced(handler, response, rate, with_length):
        """Sends an answer no faster than `rate` bytes per second (None: at once); without a
        Content-Length the connection's close marks the end of the body."""
        headers = [h for h in response.headers if h[0].lower() not in ("content-length", "connection")]
        if with_length:
            headers.append(("Content-Length", str(len(response.body))))
        handler.write_raw(handler.status_and_headers(response.status, headers + [("Connection", "close")]))
        body = b"" if handler.command == "HEAD" else response.body
        step = max(1, len(body)) if rate is None else max(1, min(PACE_STEP, rate // 20))
        started, sent = time.monotonic(), 0
        while sent < len(body):
            handler.write_raw(body[sent:sent + step])
            sent += step
            if rate is not None:
                delay = started + min(sent, len(body)) / rate - time.monotonic()
                if delay > 0 and handler.server.stopping.wait(delay):
                    return


class FaultTable:
    def __init__(self, server):
        self._lock = threading.Lock()
        self._faults = []
        self._chains = {}  # fault id -> redirect_chain fault, kept after it is used up
        server.router.add("GET", REDIRECT_PREFIX, self._hop, prefix=True)
        server.router.add("HEAD", REDIRECT_PREFIX, self._hop, prefix=True)

    def add(self, definitions):
        if not isinstance(definitions, list):
            definitions = [definitions]
        faults = [Fault(definition) for definition in definitions]
        with self._lock:
            self._faults.extend(faults)
            self._chains.update((f.id, f) for f in faults if f.mode == "redirect_chain")
        return faults

    def take(self, request):
        """The fault that applies to this request, used up by one; None if there is none."""
        if request.is_control():
            return None
        with self._lock:
            for fault in self._faults:
                if fault.matches(request):
                    fault.served += 1
                    if fault.count > 0:
                        fault.count -= 1
                        if fault.count == 0:
                            self._faults.remove(fault)
                    return fault
        return None

    def clear(self, path=None):
        with self._lock:
            self._faults = [f for f in self._faults if path is not None and f.path != path]

    def describe(self):
        with self._lock:
            return [f.describe() for f in self._faults]

    def _hop(self, request):
        parts = request.path[len(REDIRECT_PREFIX):].split("/")
        try:
            chain = self._chains.get(int(parts[0]))
            hop = int(parts[1])
        except (ValueError, IndexError):
            chain = None
        if chain is None:
            return Response(404, "no such redirect chain\n")
        return chain.serve_hop(hop)
