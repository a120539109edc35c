"""The request and response types every service module and the server share.

Kept apart from the server (app.py) so that the service modules can build answers without
importing the server, and the server can import every service module.
"""

import json
import urllib.parse

# Paths of the test-control API, and the page at "/". Requests to them are neither recorded nor
# subject to faults: they are not part of any installation's conversation.
CONTROL_PREFIXES = ("/__faults", "/__requests", "/__events", "/__reset", "/__health", "/__package",
                    "/__installations")
PAGE_PATH = "/"


class Request:
    """One parsed client request; header_lines are the raw lines without their line ends.

    A service may note what it learnt about the request for the request log: `installation`
    (the machine identifier of the installation it belongs to and how it was found) and
    `event_row` (the stored report). The request log numbers recorded requests (`seq`, and
    `attempt` per path).
    """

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
        self.installation = None
        self.event_row = None
        self.seq = None
        self.attempt = None

    def header_values(self, name):
        """Every value of a header, in arrival order (duplicates included)."""
        return self.headers.get_all(name) or []

    def cookie(self, name):
        """The value of the first cookie of that name over all Cookie lines, None if absent."""
        for line in self.header_values("Cookie"):
            for pair in line.split(";"):
                key, sep, value = pair.partition("=")
                if sep and key.strip() == name:
                    return value.strip()
        return None

    def int_query(self, name, default):
        """A number from the query, the default when it is missing or not a number."""
        try:
            return int(self.query.get(name, default))
        except ValueError:
            return default

    def json_body(self):
        return json.loads(self.body.decode("utf-8")) if self.body else None

    def is_control(self):
        return self.path == PAGE_PATH or self.path.startswith(CONTROL_PREFIXES)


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
