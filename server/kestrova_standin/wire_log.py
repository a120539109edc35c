"""The wire log: the latest client requests as they arrived, and how often each path was asked."""

import base64
import collections
import threading
import time

KEPT_REQUESTS = 500


class WireLog:
    def __init__(self):
        self._lock = threading.Lock()
        self._requests = collections.deque(maxlen=KEPT_REQUESTS)
        self._attempts = collections.Counter()
        self._seq = 0

    def record(self, request):
        with self._lock:
            self._seq += 1
            self._attempts[request.path] += 1
            request.seq = self._seq
            request.attempt = self._attempts[request.path]
            self._requests.append({
                "seq": self._seq,
                "time": time.time(),
                "method": request.method,
                "target": request.target,
                "path": request.path,
                "version": request.version,
                "attempt": request.attempt,
                "header_lines": list(request.header_lines),
                "body": request.body.decode("utf-8", "replace"),
                "body_b64": base64.b64encode(request.body).decode("ascii"),
            })

    def snapshot(self, limit=None, path=None):
        """The kept requests oldest first (the last `limit`, optionally of one path) and the
        number of requests per path since the last clear."""
        with self._lock:
            requests = [r for r in self._requests if path is None or r["path"] == path]
            attempts = dict(self._attempts)
        if limit is not None:
            requests = requests[-limit:] if limit > 0 else []
        return requests, attempts

    def clear(self):
        with self._lock:
            self._requests.clear()
            self._attempts.clear()
