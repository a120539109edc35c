"""The logging service decodes every form of report body and stores every report."""

import base64
import json
import threading
import unittest
import urllib.parse

from harness import StandinTestCase

WRITELOG = "/caller?c=site&a=writelog"
FORM = {"Content-Type": "application/x-www-form-urlencoded"}


def event_text(event_id="OnClick", data=None, imei="0123456789ABCDEF0123456789ABCDEF"):
    data = {"ClickSrc": "install", "means": "点击安装"} if data is None else data
    return json.dumps({"eventId": event_id, "imei": imei, "appver": "1.0.0.1",
                       "appName": "KestrovaInstaller", "data": data},
                      ensure_ascii=False, separators=(",", ":"))


def awkward_event():
    """An event whose Base64 holds "+", "/" and "=", the characters form encodings mangle."""
    for pad in range(64):
        text = event_text(data={"ClickSrc": "install", "pad": "?>" * pad, "means": "点击安装"})
        encoded = base64.b64encode(text.encode("utf-8")).decode("ascii")
        if "+" in encoded and "/" in encoded and encoded.endswith("="):
            return text, encoded
    raise AssertionError("no event with an awkward Base64 form")


class WriteLogTest(StandinTestCase):
    def post_log(self, body, headers=None):
        status, _, answer = self.request("POST", WRITELOG, body, dict(FORM, **(headers or {})))
        return status, json.loads(answer)

    def test_every_body_form_decodes_to_the_same_report(self):
        text, b64 = awkward_event()
        cases = [
            ("as sent by the installer", "log=" + b64),
            ("URL-encoded", "log=" + urllib.parse.quote(b64, safe="")),
            ("plus signs turned into spaces", "log=" + b64.replace("+", " ")),
            ("among other fields", "x=1&log=" + b64 + "&y=%20"),
            ("padding dropped", "log=" + b64.rstrip("=")),
            ("URL-safe alphabet", "log=" + b64.replace("+", "-").replace("/", "_")),
            ("line breaks in the Base64", "log=" + b64[:20] + "\r\n" + b64[20:]),
        ]
        for name, body in cases:
            with self.subTest(name):
                self.request("DELETE", "/__events")
                status, answer = self.post_log(body.encode("ascii"))
                self.assertEqual((status, answer["result"]), (200, 0))
                [event] = self.events()
                self.assertEqual(event["raw"], text)
                self.assertTrue(event["json_valid"])
                self.assertIsNone(event["error"])
                self.assertEqual(event["body"], body)
                self.assertEqual((event["event_id"], event["imei"], event["appver"], event["app_name"]),
                                 ("OnClick", "0123456789ABCDEF0123456789ABCDEF", "1.0.0.1",
                                  "KestrovaInstaller"))
                self.assertEqual(event["data_object"]["means"], "点击安装")
                self.assertEqual(list(event["data_object"]), ["ClickSrc", "pad", "means"])

    def test_reports_that_cannot_be_read_are_still_stored(self):
        unescaped = '{"eventId":"OnClick","imei":"X","appver":"1.0.0.1","appName":"KestrovaInstaller",' \
                    '"data":{"reason":"he said "no"","means":"退出"}}'
        cases = [
            # (name, body, status, raw, raw is JSON, event_id, data, error fragment)
            ("user text with unescaped quotes", b"log=" + base64.b64encode(unescaped.encode("utf-8")),
             200, unescaped, False, "OnClick", '{"reason":"he said "no"","means":"退出"}',
             "not valid JSON"),
            ("not Base64", b"log=@@@@", 400, None, False, None, None, "not Base64"),
            ("Base64 of a bad length", b"log=QUJDR", 400, None, False, None, None, "bad length"),
            ("empty body", b"", 400, None, False, None, None, "no Base64"),
            ("not UTF-8", b"log=" + base64.b64encode(b'{"eventId":"A\xff"}'), 200,
             '{"eventId":"A\ufffd"}', True, "A\ufffd", None, "not UTF-8"),
            ("JSON but not an object", b"log=" + base64.b64encode(b"[1,2]"), 200, "[1,2]", False,
             None, None, "not a JSON object"),
        ]
        for name, body, status, raw, json_valid, event_id, data, error in cases:
            with self.subTest(name):
                self.request("DELETE", "/__events")
                got_status, answer = self.post_log(body)
                self.assertEqual(got_status, status)
                self.assertEqual(answer["result"], 0 if status == 200 else 1)
                [event] = self.events()
                self.assertEqual(event["raw"], raw)
                self.assertEqual(event["json_valid"], json_valid)
                self.assertIn(error, event["error"])
                self.assertEqual(event["event_id"], event_id)
                self.assertEqual(event["data"], data)
                self.assertEqual(event["body"], body.decode("utf-8", "replace"))

    def test_cookie_and_agent_lines_are_stored_with_duplicates(self):
        request = (b"POST " + WRITELOG.encode() + b" HTTP/1.1\r\nHost: x\r\n"
                   b"Cookie: appname=KestrovaInstaller;appver=1.0.0.1;\r\nUser-Agent: agent one\r\n"
                   b"Cookie: second=2;\r\nContent-Length: 8\r\n\r\nlog=e30=")
        self.assertIn(b" 200 ", self.raw_exchange(request).split(b"\r\n")[0])
        [event] = self.events()
        self.assertEqual(event["cookie"], "appname=KestrovaInstaller;appver=1.0.0.1;\nsecond=2;")
        self.assertEqual(event["user_agent"], "agent one")
        self.assertEqual(event["raw"], "{}")

    def test_other_caller_actions_are_not_stored(self):
        status, _, _ = self.request("POST", "/caller?c=site&a=somethingelse", b"log=e30=", FORM)
        self.assertEqual(status, 404)
        status, _, _ = self.request("GET", WRITELOG)
        self.assertEqual(status, 405)
        self.assertEqual(self.events(), [])

    def test_concurrent_reports_are_all_stored(self):
        def send(i):
            body = "log=" + base64.b64encode(event_text("E%d" % i).encode("utf-8")).decode()
            self.post_log(body.encode("ascii"))
        threads = [threading.Thread(target=send, args=(i,)) for i in range(24)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join(30)
        self.assertEqual(sorted(e["event_id"] for e in self.events("?limit=100")),
                         sorted("E%d" % i for i in range(24)))


class EventListTest(StandinTestCase):
    def setUp(self):
        super().setUp()
        for event_id in ("AppStart", "OnClick", "Download", "OnClick", "Download", "Download"):
            self.request("POST", WRITELOG, ("log=" + base64.b64encode(
                event_text(event_id).encode("utf-8")).decode()).encode(), FORM)

    def test_filters(self):
        cases = [
            ("", ["AppStart", "OnClick", "Download", "OnClick", "Download", "Download"]),
            ("?limit=2", ["Download", "Download"]),
            ("?event=OnClick", ["OnClick", "OnClick"]),
            ("?event=Download&limit=1", ["Download"]),
            ("?after=4", ["Download", "Download"]),
            ("?event=Nothing", []),
            ("?limit=banana", ["AppStart", "OnClick", "Download", "OnClick", "Download", "Download"]),
        ]
        for query, expected in cases:
            with self.subTest(query):
                events = self.events(query)
                self.assertEqual([e["event_id"] for e in events], expected)
                self.assertEqual([e["id"] for e in events], sorted(e["id"] for e in events))
        self.assertEqual(self.events("?limit=1")[0]["id"], 6)

    def test_page_lists_events_newest_first_and_escapes_them(self):
        hostile = event_text("<script>alert(1)</script>")
        self.request("POST", WRITELOG, ("log=" + base64.b64encode(hostile.encode()).decode()).encode(), FORM)
        status, headers, page = self.request("GET", "/")
        page = page.decode("utf-8")
        self.assertEqual(status, 200)
        self.assertIn("text/html", dict(headers)["Content-Type"])
        self.assertNotIn("<script>", page)
        self.assertIn("&lt;script&gt;alert(1)&lt;/script&gt;", page)
        self.assertLess(page.index("&lt;script&gt;"), page.index("AppStart"))
        self.assertIn("点击安装", page)

    def test_clear(self):
        self.assertEqual(self.request("DELETE", "/__events")[0], 200)
        self.assertEqual(self.events(), [])


if __name__ == "__main__":
    unittest.main()
