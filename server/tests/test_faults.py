"""Scripted faults: each mode misbehaves on the wire exactly as a client test expects."""

import base64
import socket
import threading
import time
import unittest

from harness import StandinTestCase, split_answer


class FaultModeTest(StandinTestCase):
    def get_raw(self, target, timeout=10):
        return self.raw_exchange(("GET %s HTTP/1.1\r\nHost: x\r\n\r\n" % target).encode(), timeout)

    def test_faults_apply_in_order_then_the_path_answers_normally(self):
        self.add_faults({"path": "/pkg", "mode": "respond", "status": 503, "count": 2},
                        {"path": "/pkg", "mode": "respond", "body": "second", "headers": {"X-A": "1"}})
        answers = [self.request("GET", "/pkg") for _ in range(4)]
        self.assertEqual([a[0] for a in answers], [503, 503, 200, 404])
        self.assertEqual(answers[2][2], b"second")
        self.assertEqual(dict(answers[2][1])["X-A"], "1")
        self.assertEqual(self.wire()["attempts"], {"/pkg": 4})
        self.assertEqual(self.request_json("GET", "/__faults")[1]["faults"], [])

    def test_matching(self):
        cases = [
            # (fault fields, request method, target, fault applies)
            ({"path": "/caller"}, "POST", "/caller?c=site&a=writelog", True),
            ({"path": "/caller?c=site&a=writelog"}, "POST", "/caller?c=site&a=writelog", True),
            ({"path": "/caller?c=site&a=writelog"}, "POST", "/caller?c=site&a=downloadPackage", False),
            ({"path": "/caller", "method": "GET"}, "POST", "/caller?c=site&a=writelog", False),
            ({"path": "/caller", "method": "POST"}, "POST", "/caller", True),
            ({"path": "/a"}, "GET", "/a/b", False),
            # a fault query names values the request must carry, whatever else it carries
            ({"path": "/caller?c=site&a=downloadPackage"}, "POST",
             "/caller?c=site&a=downloadPackage&instver=1818&bits=x64&channel=a&encver=1", True),
            ({"path": "/caller?a=downloadPackage&bits=x86"}, "POST",
             "/caller?c=site&a=downloadPackage&instver=1818&bits=x64&channel=a&encver=1", False),
            ({"path": "/caller?c=site&a=writelog"}, "POST", "/caller?c=site", False),
        ]
        for fields, method, target, applies in cases:
            with self.subTest(fields=fields, target=target):
                self.request("DELETE", "/__faults")
                self.add_faults(dict(fields, mode="respond", status=299))
                self.assertEqual(self.request(method, target, b"")[0] == 299, applies)

    def test_unlimited_fault_stays_until_cleared(self):
        self.add_faults({"path": "/x", "mode": "respond", "status": 500, "count": -1},
                        {"path": "/y", "mode": "respond", "status": 500, "count": -1})
        self.assertEqual([self.request("GET", "/x")[0] for _ in range(5)], [500] * 5)
        self.request("DELETE", "/__faults?path=/x")
        self.assertEqual((self.request("GET", "/x")[0], self.request("GET", "/y")[0]), (404, 500))
        self.request("DELETE", "/__faults")
        self.assertEqual(self.request("GET", "/y")[0], 404)

    def test_redirect_loop_points_at_itself(self):
        self.add_faults({"path": "/loop", "mode": "redirect_loop", "count": -1})
        for _ in range(3):
            status, headers, _ = self.request("GET", "/loop?q=1")
            self.assertEqual((status, dict(headers)["Location"]), (302, "/loop?q=1"))

    def test_redirect_chain_takes_exactly_the_given_hops(self):
        for hops in (1, 5, 6):
            with self.subTest(hops=hops):
                self.add_faults({"path": "/file", "mode": "redirect_chain", "hops": hops, "body": "end"})
                target, redirects = "/file", 0
                while True:
                    status, headers, body = self.request("GET", target)
                    if status != 302:
                        break
                    redirects += 1
                    target = dict(headers)["Location"]
                self.assertEqual((redirects, status, body), (hops, 200, b"end"))

    def test_truncate_declares_more_than_it_sends(self):
        body = bytes(range(256)) * 8
        self.add_faults({"path": "/t", "mode": "truncate", "body_b64": base64.b64encode(body).decode(),
                         "send_bytes": 700})
        status, headers, got = split_answer(self.get_raw("/t"))
        self.assertEqual((status, headers["Content-Length"], got), (200, "2048", body[:700]))

    def test_zero_byte_body(self):
        self.add_faults({"path": "/z", "mode": "zero_byte"})
        status, headers, got = split_answer(self.get_raw("/z"))
        self.assertEqual((status, headers["Content-Length"], got), (200, "12", b"before\0after"))

    def test_close_sends_nothing(self):
        self.add_faults({"path": "/c", "mode": "close"})
        self.assertEqual(self.get_raw("/c"), b"")
        self.assertEqual(self.wire()["attempts"], {"/c": 1})

    def test_stall_sends_part_then_holds_without_blocking_others(self):
        self.add_faults({"path": "/s", "mode": "stall", "after_bytes": 5, "body": "0123456789",
                         "seconds": 60})
        sock = socket.create_connection(("127.0.0.1", self.port), timeout=10)
        self.addCleanup(sock.close)
        sock.sendall(b"GET /s HTTP/1.1\r\nHost: x\r\n\r\n")
        received = b""
        while not received.endswith(b"01234"):
            received += sock.recv(100)
        started = time.monotonic()
        self.assertEqual(self.request("GET", "/__health")[0], 200)  # another request is served
        self.assertLess(time.monotonic() - started, 20)
        sock.settimeout(0.5)
        self.assertRaises(socket.timeout, sock.recv, 100)  # and the stalled answer is still held
        status, headers, body = split_answer(received)
        self.assertEqual((status, headers["Content-Length"], body), (200, "10", b"01234"))

    def test_stall_variants(self):
        cases = [
            # (fields, what the client receives)
            ({"after_bytes": 3, "then": "finish"}, b"abcdef"),
            ({"after_bytes": 3}, b"abc"),
            ({"after_bytes": -1}, b""),
        ]
        for fields, expected_body in cases:
            with self.subTest(fields):
                self.add_faults(dict(fields, path="/s", mode="stall", body="abcdef", seconds=0.3))
                raw = self.get_raw("/s")
                self.assertEqual(split_answer(raw)[2] if raw else b"", expected_body)

    def test_stop_wakes_stalled_answers(self):
        self.add_faults({"path": "/s", "mode": "stall", "seconds": 120})
        result = []
        thread = threading.Thread(target=lambda: result.append(self.get_raw("/s", timeout=60)))
        thread.start()
        while not self.wire()["attempts"].get("/s"):
            time.sleep(0.05)
        self.server.stop()
        thread.join(30)
        self.assertFalse(thread.is_alive())
        self.assertEqual(split_answer(result[0])[2], b"")

    def test_bad_fault_definitions_are_refused(self):
        cases = [
            ("not JSON", b"{"),
            ("no path", b'{"mode":"close"}'),
            ("relative path", b'{"path":"x","mode":"close"}'),
            ("unknown mode", b'{"path":"/x","mode":"explode"}'),
            ("zero count", b'{"path":"/x","mode":"close","count":0}'),
            ("count not a number", b'{"path":"/x","mode":"close","count":"many"}'),
            ("chain without hops", b'{"path":"/x","mode":"redirect_chain"}'),
            ("not an object", b'[1]'),
            ("body not Base64", b'{"path":"/x","mode":"respond","body_b64":"@@"}'),
        ]
        for name, body in cases:
            with self.subTest(name):
                status, _, answer = self.request("POST", "/__faults", body)
                self.assertEqual(status, 400, answer)
        self.assertEqual(self.request_json("GET", "/__faults")[1]["faults"], [])


if __name__ == "__main__":
    unittest.main()
