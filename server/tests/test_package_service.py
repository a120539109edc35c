"""The package service: its query, its enciphered answer and every shape a test can give it."""

import base64
import hashlib
import json
import unittest

from Cryptodome.Cipher import DES

from harness import StandinTestCase

SERVICE = "/caller?c=site&a=downloadPackage&instver=1818&bits=x64&channel=360_vivezu&encver=1"
IMEI = "0123456789ABCDEF0123456789ABCDEF"
# What the installer's client sends: its cookies, in its order.
COOKIE = "appname=KestrovaInstaller;appver=1.0.0.1;channel=360_vivezu;imei=%s;os=windows;system=WIN7_7601 X64;" % IMEI


def decipher(cipher_base64, key_text):
    key = hashlib.md5(key_text.encode("ascii")).digest()[:8]
    return DES.new(key, DES.MODE_ECB).decrypt(base64.b64decode(cipher_base64)).split(b"\0", 1)[0]


class PackageServiceTest(StandinTestCase):
    def ask(self, target=SERVICE, cookie=COOKIE):
        status, headers, body = self.request("POST", target, b"", {"Cookie": cookie} if cookie else {})
        return status, dict(headers), body

    def configure(self, settings, expected_status=200):
        status, answer = self.request_json("POST", "/__package_service", settings)
        self.assertEqual(status, expected_status, answer)
        return answer

    def test_cipher_text_deciphers_to_the_handed_out_url(self):
        self.configure({"timestamp": "1712345678"})
        status, headers, body = self.ask()
        self.assertEqual((status, headers["Content-Type"]), (200, "application/json; charset=utf-8"))
        answer = json.loads(body)
        self.assertEqual((answer["result"], answer["data"]["timestamp"]), (0, "1712345678"))
        self.assertEqual(decipher(answer["data"]["url"], "q4WmzTa8L7124567").decode("ascii"),
                         "http://127.0.0.1:%d/package/%s/ZtKestrova.exe" % (self.port, IMEI))

    def test_default_timestamp_is_the_current_time(self):
        answer = json.loads(self.ask(cookie=None)[2])
        timestamp = answer["data"]["timestamp"]
        self.assertRegex(timestamp, r"^\d{10}$")
        key_text = "q4WmzTa8L" + timestamp[1:4] + timestamp[5:9]
        self.assertEqual(decipher(answer["data"]["url"], key_text).decode("ascii"),
                         "http://127.0.0.1:%d/package/ZtKestrova.exe" % self.port)

    def test_answer_shapes(self):
        handed_out = "http://127.0.0.1:%d/package/%s/ZtKestrova.exe" % (self.port, IMEI)
        app_url = "http://127.0.0.1:%d/app/ZtKestrova.exe" % self.port
        long_url = "http://127.0.0.1/" + "x" * 1000
        cases = [
            # (settings, where the enciphered URL is, the document with that URL deciphered)
            ({"url": "/app/ZtKestrova.exe"}, ("data", "url"),
             {"result": 0, "message": "success", "data": {"url": app_url, "timestamp": "1712345678"}}),
            ({"url": long_url}, ("data", "url"),
             {"result": 0, "message": "success", "data": {"url": long_url, "timestamp": "1712345678"}}),
            ({"names": {"result": "RESULT", "data": "Data", "url": "Url", "timestamp": "TimeStamp"}},
             ("Data", "Url"),
             {"RESULT": 0, "message": "success", "Data": {"Url": handed_out, "TimeStamp": "1712345678"}}),
            ({"omit": ["url"]}, None, {"result": 0, "message": "success", "data": {"timestamp": "1712345678"}}),
            ({"omit": ["data", "message"]}, None, {"result": 0}),
            ({"result": 7, "message": "拒绝"}, ("data", "url"),
             {"result": 7, "message": "拒绝", "data": {"url": handed_out, "timestamp": "1712345678"}}),
            ({"result": "0", "cipher_text": "@@not base64@@"}, None,
             {"result": "0", "message": "success", "data": {"url": "@@not base64@@", "timestamp": "1712345678"}}),
            ({"timestamp": 1712345678}, ("data", "url"),
             {"result": 0, "message": "success", "data": {"url": handed_out, "timestamp": 1712345678}}),
        ]
        for settings, url_at, expected in cases:
            with self.subTest(settings=settings):
                self.request("DELETE", "/__package_service")
                self.configure(dict({"timestamp": "1712345678"}, **settings))
                answer = json.loads(self.ask()[2])
                if url_at:
                    data, url = url_at
                    answer[data][url] = decipher(answer[data][url], "q4WmzTa8L7124567").decode()
                self.assertEqual(answer, expected)
                self.assertEqual(list(answer), list(expected))

    def test_short_timestamp_still_brings_a_cipher_text(self):
        self.configure({"timestamp": "1234"})
        answer = json.loads(self.ask()[2])
        self.assertEqual(answer["data"]["timestamp"], "1234")
        self.assertEqual(decipher(answer["data"]["url"], "q4WmzTa8L2341234").decode()[:7], "http://")

    def test_redirect_and_trailing_text(self):
        self.configure({"status": 302, "location": "/elsewhere"})
        status, headers, body = self.ask()
        self.assertEqual((status, headers["Location"], body),
                         (302, "http://127.0.0.1:%d/elsewhere" % self.port, b""))
        self.request("DELETE", "/__package_service")
        self.configure({"trailing": "\n<html>debug</html>", "status": 500})
        status, _, body = self.ask()
        document, end = json.JSONDecoder().raw_decode(body.decode())
        self.assertEqual((status, document["result"], body.decode()[end:]), (500, 0, "\n<html>debug</html>"))

    def test_requests_without_the_fixed_query_are_refused(self):
        cases = [
            ("/caller?c=site&a=downloadPackage&instver=1818&bits=x86&channel=&encver=1", 0),
            ("/caller?c=site&a=downloadPackage&instver=1818&bits=arm&channel=a&encver=1", 1),
            ("/caller?c=site&a=downloadPackage&instver=1818&channel=a&encver=1", 1),
            ("/caller?c=site&a=downloadPackage&instver=1817&bits=x64&channel=a&encver=1", 1),
            ("/caller?c=site&a=downloadPackage&instver=1818&bits=x64&encver=1", 1),
            ("/caller?c=site&a=downloadPackage&instver=1818&bits=x64&channel=a", 1),
        ]
        for target, result in cases:
            with self.subTest(target):
                status, _, body = self.ask(target)
                self.assertEqual((status, json.loads(body)["result"]), (200, result))
        self.assertEqual(self.request("GET", SERVICE)[0], 405)

    def test_settings_are_checked_kept_and_reset(self):
        for bad in ({"colour": 1}, {"status": "302"}, {"omit": ["everything"]}, {"names": ["a"]},
                    {"url": 5}, [1]):
            with self.subTest(bad):
                self.configure(bad, 400)
        self.configure({"result": 3})
        self.assertEqual(self.configure({"message": "m"})["settings"], {"result": 3, "message": "m"})
        self.assertEqual(self.request_json("GET", "/__package_service")[1]["settings"],
                         {"result": 3, "message": "m"})
        self.assertEqual(json.loads(self.ask()[2])["result"], 3)
        self.request("POST", "/__reset", b"")
        self.assertEqual(json.loads(self.ask()[2])["result"], 0)


if __name__ == "__main__":
    unittest.main()
