"""The request log keeps requests as they arrived; the control endpoints stay out of it."""

import unittest

from harness import StandinTestCase


class WireLogTest(StandinTestCase):
    def test_header_lines_in_arrival_order_with_duplicates(self):
        lines = ["Host: 127.0.0.1", "Accept-Charset: utf-8;q=0.7,*;q=0.3", "Cookie: a=1;",
                 "cookie: a=2;", "X-Empty:", "X-Spaces:   padded  ", "Content-Length: 4"]
        self.raw_exchange(("POST /caller?c=site&a=writelog HTTP/1.1\r\n" + "\r\n".join(lines)
                           + "\r\n\r\nlog=").encode())
        [request] = self.wire()["requests"]
        self.assertEqual(request["header_lines"], lines)
        self.assertEqual((request["method"], request["target"], request["path"], request["body"]),
                         ("POST", "/caller?c=site&a=writelog", "/caller", "log="))

    def test_bodies_attempts_and_filters(self):
        for body in (b"one", b"two\0bytes\xff", b""):
            self.request("POST", "/a", body)
        self.request("GET", "/b?x=1")
        self.request("GET", "/__health")  # control requests are not logged
        log = self.wire()
        self.assertEqual(log["attempts"], {"/a": 3, "/b": 1})
        self.assertEqual([(r["path"], r["attempt"]) for r in log["requests"]],
                         [("/a", 1), ("/a", 2), ("/a", 3), ("/b", 1)])
        self.assertEqual(log["requests"][1]["body_b64"], "dHdvAGJ5dGVz/w==")
        cases = [
            ("?limit=2", ["/a", "/b"]),
            ("?path=/a&limit=1", ["/a"]),
            ("?path=/b", ["/b"]),
            ("?limit=0", []),
        ]
        for query, paths in cases:
            with self.subTest(query):
                self.assertEqual([r["path"] for r in self.wire(query)["requests"]], paths)
        self.assertEqual(self.request("GET", "/__requests?limit=x")[0], 400)

    def test_chunked_body_is_read(self):
        raw = (b"POST /up HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
               b"4\r\nlog=\r\n3;ext=1\r\nabc\r\n0\r\n\r\n")
        self.assertIn(b" 404 ", self.raw_exchange(raw))
        self.assertEqual(self.wire()["requests"][0]["body"], "log=abc")

    def test_bad_body_length_is_refused(self):
        answer = self.raw_exchange(b"POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: lots\r\n\r\n")
        self.assertIn(b" 400 ", answer.split(b"\r\n")[0])

    def test_clear_and_reset(self):
        self.request("GET", "/a")
        self.add_faults({"path": "/a", "mode": "close", "count": -1})
        self.request("POST", "/caller?c=site&a=writelog", b"log=e30=")
        self.assertEqual(self.request("DELETE", "/__requests")[0], 200)
        self.assertEqual(self.wire(), {"requests": [], "attempts": {}})
        self.assertEqual(len(self.events()), 1)
        self.assertEqual(self.request("POST", "/__reset", b"")[0], 200)
        self.assertEqual(self.events(), [])
        self.assertEqual(self.request_json("GET", "/__faults")[1]["faults"], [])
        self.assertEqual(self.request("GET", "/a")[0], 404)


if __name__ == "__main__":
    unittest.main()
