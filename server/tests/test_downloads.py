"""The download paths serve the package file; faults shape how it goes out."""

import json
import os
import socket
import sys
import tempfile
import time
import unittest
import urllib.request

from harness import SOURCE_DIR, StandinTestCase, split_answer
from kestrova_standin import url_cipher

sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "support", "test_package"))
import package_block  # noqa: E402

CDN_PATHS = ("/app3/Kestrova/ZtKestrova_xp.exe", "/app/ZtKestrova.exe")
RUNTIME_PATHS = ("/app3/Kestrova/vc_redist.x86.exe", "/app3/Kestrova/vc_redist.x64.exe")
SERVICE = "/caller?c=site&a=downloadPackage&instver=1818&bits=x86&channel=default&encver=1"
IMEI = "00112233445566778899AABBCCDDEEFF"
BUILT_PACKAGE = os.path.join(os.environ.get("KESTROVA_BINARY_DIR", os.path.join(SOURCE_DIR, "build")),
                             "tests", "support", "test_package", "ZtKestrova.exe")


class DownloadPathsTest(StandinTestCase):
    def setUp(self):
        super().setUp()
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        self.body = b"MZ" + bytes(range(256)) * 192  # 48 KiB and a bit
        self.file = os.path.join(scratch.name, "package.exe")
        with open(self.file, "wb") as package:
            package.write(self.body)
        self.assertEqual(self.request_json("POST", "/__package", {"file": self.file})[0], 200)

    def timed_download(self, target):
        """(answer head and body as split_answer gives them, seconds from first to last byte)."""
        with socket.create_connection(("127.0.0.1", self.port), timeout=30) as sock:
            sock.sendall(("GET %s HTTP/1.1\r\nHost: x\r\n\r\n" % target).encode())
            chunks, first, last = [], None, None
            while True:
                chunk = sock.recv(65536)
                if not chunk:
                    break
                last = time.monotonic()
                first = first or last
                chunks.append(chunk)
        return split_answer(b"".join(chunks)), last - first

    def test_every_download_path_serves_the_package(self):
        paths = CDN_PATHS + ("/package/ZtKestrova.exe", "/package/%s/ZtKestrova.exe" % IMEI)
        for path in paths:
            with self.subTest(path):
                status, headers, body = self.request("GET", path)
                self.assertEqual((status, dict(headers)["Content-Type"], body),
                                 (200, "application/octet-stream", self.body))
                status, headers, body = self.request("HEAD", path)
                self.assertEqual((status, dict(headers)["Content-Length"], body), (200, str(len(self.body)), b""))
        for path in ("/package/x/y/ZtKestrova.exe", "/package/%s/other.exe" % IMEI, "/app/ZtKestrova_xp.exe"):
            with self.subTest(path):
                self.assertEqual(self.request("GET", path)[0], 404)

    def test_package_file_is_configured_through_the_control_api(self):
        self.assertEqual(self.request_json("GET", "/__package")[1]["size"], len(self.body))
        self.assertEqual(self.request_json("POST", "/__package", {"file": self.file + ".missing"})[0], 400)
        self.request("DELETE", "/__package")  # back to the start-up file: none
        self.assertEqual(self.request("GET", CDN_PATHS[1])[0], 404)
        with open(self.file, "wb") as package:
            package.write(b"MZ rewritten")
        self.request_json("POST", "/__package", {"file": self.file})
        self.assertEqual(self.request("GET", CDN_PATHS[0])[2], b"MZ rewritten")

    def test_runtime_installers_are_served_from_their_own_file(self):
        for path in RUNTIME_PATHS:
            self.assertEqual(self.request("GET", path)[0], 404, "no runtime file yet")
        runtime = self.file + ".runtime"
        with open(runtime, "wb") as out:
            out.write(b"MZ runtime")
        self.assertEqual(self.request_json("POST", "/__runtime", {"file": runtime})[0], 200)
        self.assertEqual(self.request_json("POST", "/__runtime", {"file": runtime + "x"})[0], 400)
        for path in RUNTIME_PATHS:
            with self.subTest(path):
                self.assertEqual(self.request("GET", path)[::2], (200, b"MZ runtime"))
        self.assertEqual(self.request("GET", CDN_PATHS[0])[2], self.body, "the package stays")
        self.request("DELETE", "/__runtime")
        self.assertEqual(self.request("GET", RUNTIME_PATHS[0])[0], 404)

    def test_paced_answers(self):
        cases = [
            # (fault, Content-Length sent, least seconds from first to last byte)
            ({"mode": "slow", "rate": 64 * 1024}, True, 0.5),
            ({"mode": "slow", "rate": 64 * 1024, "omit_length": True}, False, 0.5),
            ({"mode": "no_length"}, False, 0),
        ]
        for fault, with_length, least_spread in cases:
            with self.subTest(fault):
                self.add_faults(dict(fault, path=CDN_PATHS[0]))
                (status, headers, body), spread = self.timed_download(CDN_PATHS[0])
                self.assertEqual((status, body), (200, self.body))
                self.assertEqual(headers.get("Content-Length"), str(len(self.body)) if with_length else None)
                self.assertGreaterEqual(spread, least_spread)

    def test_truncated_package(self):
        self.add_faults({"path": CDN_PATHS[1], "mode": "truncate", "from_route": True, "send_bytes": 1000})
        (status, headers, body), _ = self.timed_download(CDN_PATHS[1])
        self.assertEqual((status, headers["Content-Length"], body), (200, str(len(self.body)), self.body[:1000]))
        [logged] = self.wire("?path=" + CDN_PATHS[1])["requests"]
        self.assertEqual((logged["fault"], logged["status"], logged["body_bytes"]), ("truncate", 200, 1000))


class BuiltPackageTest(StandinTestCase):
    """The package the build makes, fetched the way the installer does: service, then its URL."""

    package = BUILT_PACKAGE

    def test_download_through_the_service(self):
        self.assertTrue(os.path.isfile(self.package), "build the test package first: " + self.package)
        self.request_json("POST", "/__package", {"file": self.package})
        status, _, body = self.request("POST", SERVICE, b"", {"Cookie": "imei=%s;" % IMEI})
        answer = json.loads(body)["data"]
        url = url_cipher.decipher(answer["url"], answer["timestamp"]).decode("ascii")
        with urllib.request.urlopen(url, timeout=30) as download:
            got = download.read()
        with open(self.package, "rb") as package:
            self.assertEqual(got, package.read())
        self.assertEqual(got[:2], b"MZ")
        self.assertGreaterEqual(len(got), 3 * 1024 * 1024)
        self.assertEqual(package_block.read_behaviour(self.package)["exit_code"], "0")


if __name__ == "__main__":
    unittest.main()
