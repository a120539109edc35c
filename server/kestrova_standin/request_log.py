"""The request log: every client request in the store, with the installation it belongs to.

The installer identifies itself by its machine identifier ("imei"): as a cookie on the requests
its own HTTP client posts (the package-service request, the reports) and inside every report.
The package downloads carry neither: the URL moniker sends no cookies of ours and the second route
sends none either. A download from the path the package service handed out carries the
identifier in its path; a download from a CDN path is put down to the installation that spoke
last, which is right as long as one installer at a time talks to a server (each test runs its
own server). installation_source says which of these it was.
"""

import base64
import json
import time

COOKIE = "imei"


class RequestLog:
    def __init__(self, store):
        self._store = store

    def record(self, request):
        """Stores an arriving request and numbers it (request.seq, request.attempt)."""
        installation, source = request.cookie(COOKIE), "cookie"
        if not installation:
            installation, source = self._store.last_installation(), "inferred"
        request.seq, request.attempt = self._store.add_request(
            received=time.time(), installation=installation,
            installation_source=source if installation else None, method=request.method,
            target=request.target, path=request.path, version=request.version,
            header_lines=json.dumps(request.header_lines), body=request.body,
            remote="%s:%d" % request.client[:2])
        request.logged_installation = (installation, source)

    def note_findings(self, request):
        """Stores what a service found out (request.installation for a report or a download from a
        handed-out path, replacing an inferred one; request.event_row). Called before the answer
        goes out, so the client's next request is put down to the right installation."""
        if request.seq is None:
            return
        findings = {} if request.event_row is None else {"event_row": request.event_row}
        logged, source = request.logged_installation
        if request.installation and (not logged or source == "inferred"):
            findings["installation"], findings["installation_source"] = request.installation
        if findings:
            self._store.finish_request(request.seq, **findings)

    def finish(self, request, fault=None, status=None, body_bytes=None, error=None):
        """Adds the answer's outcome."""
        self._store.finish_request(request.seq, fault=fault, status=status, body_bytes=body_bytes,
                                   finished=time.time(), error=error)

    def snapshot(self, limit=None, path=None, installation=None):
        """The stored requests oldest first (the last `limit`, optionally of one path or
        installation) and the number of requests per path since the last clear."""
        rows = self._store.requests(limit, path, installation)
        return [_describe(row) for row in rows], self._store.attempts()

    def clear(self):
        self._store.clear_requests()


def _describe(row):
    body = row.pop("body") or b""
    described = dict(row, seq=row.pop("id"), time=row.pop("received"))
    described["body"] = body.decode("utf-8", "replace")
    described["body_b64"] = base64.b64encode(body).decode("ascii")
    return described
