"""A stand-in server per test, run in-process on a free loopback port."""

import http.client
import json
import os
import socket
import sys
import threading
import unittest

SERVER_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCE_DIR = os.path.dirname(SERVER_DIR)
sys.path.insert(0, SERVER_DIR)

from kestrova_standin.app import build_server  # noqa: E402


def split_answer(raw):
    """(status, headers, body) of a raw HTTP answer."""
    head, _, body = raw.partition(b"\r\n\r\n")
    lines = head.decode("latin-1").split("\r\n")
    headers = dict(line.split(": ", 1) for line in lines[1:])
    return int(lines[0].split()[1]), headers, body


class StandinTestCase(unittest.TestCase):
    def setUp(self):
        self.server = build_server(0, ":memory:", quiet=True)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.addCleanup(self.stop_server)

    def stop_server(self):
        self.server.stop()
        self.thread.join(10)
        self.server.store.close()

    @property
    def port(self):
        return self.server.port

    def request(self, method, target, body=None, headers=None, timeout=10):
        """(status, headers, body) of one request over http.client."""
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
        try:
            conn.request(method, target, body=body, headers=headers or {})
            response = conn.getresponse()
            return response.status, response.getheaders(), response.read()
        finally:
            conn.close()

    def request_json(self, method, target, obj=None):
        body = json.dumps(obj).encode("utf-8") if obj is not None else None
        status, _, data = self.request(method, target, body, {"Content-Type": "application/json"})
        return status, json.loads(data)

    def raw_exchange(self, data, timeout=10):
        """Sends raw bytes and reads until the server closes the connection."""
        with socket.create_connection(("127.0.0.1", self.port), timeout=timeout) as sock:
            sock.sendall(data)
            chunks = []
            while True:
                chunk = sock.recv(65536)
                if not chunk:
                    return b"".join(chunks)
                chunks.append(chunk)

    def add_faults(self, *definitions):
        status, answer = self.request_json("POST", "/__faults", list(definitions))
        self.assertEqual(status, 200, answer)
        return answer["faults"]

    def events(self, query=""):
        status, answer = self.request_json("GET", "/__events" + query)
        self.assertEqual(status, 200)
        return answer["events"]

    def wire(self, query=""):
        status, answer = self.request_json("GET", "/__requests" + query)
        self.assertEqual(status, 200)
        return answer


if __name__ == "__main__":
    unittest.main()
