"""Requests and reports grouped by installation: the conversation of one installer, in order."""

import base64
import json
import unittest

from harness import StandinTestCase

A = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
B = "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"
SERVICE = "/caller?c=site&a=downloadPackage&instver=1818&bits=x64&channel=default&encver=1"
WRITELOG = "/caller?c=site&a=writelog"


def report(event_id, imei):
    event = {"eventId": event_id, "imei": imei, "appver": "1.0.0.1", "appName": "KestrovaInstaller",
             "data": {}}
    return b"log=" + base64.b64encode(json.dumps(event).encode())


class InstallationsTest(StandinTestCase):
    def test_conversation_of_one_installation(self):
        steps = [
            # (method, target, body, cookie imei) as installations A and B would send them
            ("POST", WRITELOG, report("AppStart", A), A),
            ("POST", SERVICE, b"", A),
            ("GET", "/package/%s/ZtKestrova.exe" % A, None, None),
            ("GET", "/app/ZtKestrova.exe", None, None),
            ("POST", SERVICE, b"", B),
            ("POST", WRITELOG, report("Download", A), None),
            ("GET", "/app3/Kestrova/ZtKestrova_xp.exe", None, None),
        ]
        for method, target, body, imei in steps:
            headers = {"Cookie": "appname=KestrovaInstaller;imei=%s;os=windows;" % imei} if imei else {}
            self.request(method, target, body, headers)

        installations = self.request_json("GET", "/__installations")[1]["installations"]
        self.assertEqual([(i["installation"], i["requests"], i["reports"]) for i in installations],
                         [(A, 6, 2), (B, 1, 0)])
        conversation = self.request_json("GET", "/__installations/" + A)[1]["conversation"]
        self.assertEqual(
            [(c["method"], c["path"], c["status"], c["installation_source"],
              c["report"] and c["report"]["event_id"]) for c in conversation],
            [("POST", "/caller", 200, "cookie", "AppStart"),
             ("POST", "/caller", 200, "cookie", None),
             ("GET", "/package/%s/ZtKestrova.exe" % A, 404, "url", None),  # no package file set
             ("GET", "/app/ZtKestrova.exe", 404, "inferred", None),
             ("POST", "/caller", 200, "report", "Download"),
             ("GET", "/app3/Kestrova/ZtKestrova_xp.exe", 404, "inferred", None)])
        self.assertEqual([r["seq"] for r in self.wire("?installation=" + B)["requests"]],
                         [conversation[1]["seq"] + 3])

    def test_pages(self):
        self.request("POST", SERVICE, b"", {"Cookie": "imei=%s;" % A})
        self.request("POST", WRITELOG, report("<b>Hello</b>", A))
        status, _, page = self.request("GET", "/")
        self.assertEqual(status, 200)
        self.assertIn('<a href="/?installation=%s">%s</a>: 2 requests, 1 reports' % (A, A), page.decode())
        status, _, page = self.request("GET", "/?installation=" + A)
        page = page.decode()
        self.assertIn("/caller?c=site&amp;a=downloadPackage", page)
        self.assertIn("&lt;b&gt;Hello&lt;/b&gt; {}", page)
        self.assertLess(page.index("downloadPackage"), page.index("&lt;b&gt;Hello"))

    def test_offline_and_agreement_pages(self):
        for path, title in (("/offline/disk.html", "Kestrova offline package"),
                            ("/user-agreement/", "Kestrova user agreement")):
            status, headers, page = self.request("GET", path)
            self.assertEqual((status, dict(headers)["Content-Type"]), (200, "text/html; charset=utf-8"))
            self.assertIn("<h1>%s</h1>" % title, page.decode())

    def test_unknown_installation(self):
        self.request("GET", "/app/ZtKestrova.exe")  # nobody has spoken yet: no installation
        self.assertEqual(self.request_json("GET", "/__installations")[1]["installations"], [])
        self.assertEqual(self.wire()["requests"][0]["installation"], None)
        self.assertEqual(self.request_json("GET", "/__installations/" + A)[1]["conversation"], [])


if __name__ == "__main__":
    unittest.main()
