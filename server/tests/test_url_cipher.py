"""The URL cipher against pycryptodome and published DES known answers.

The expected key texts are written out by hand from the rule (constant characters 2-10, timestamp
characters 2-4, the 4 timestamp characters before the last), and DES runs through pycryptodome
directly, so neither side of a comparison is the module under test alone.
"""

import base64
import hashlib
import json
import os
import unittest

from Cryptodome.Cipher import DES

from harness import SOURCE_DIR
from kestrova_standin import url_cipher

VECTORS = os.path.join(SOURCE_DIR, "tests", "net", "data", "des_vectors.json")


def load_vectors():
    with open(VECTORS, encoding="utf-8") as data:
        return json.load(data)


def reference_decipher(cipher_base64, key_text):
    """Deciphers without the module: MD5 of the key text, DES-ECB, cut at the first zero."""
    key = hashlib.md5(key_text.encode("ascii")).digest()[:8]
    return DES.new(key, DES.MODE_ECB).decrypt(base64.b64decode(cipher_base64)).split(b"\0", 1)[0]


class KeyTextTest(unittest.TestCase):
    def test_key_text(self):
        cases = [
            ("1712345678", "q4WmzTa8L" "712" "4567"),
            ("12345", "q4WmzTa8L" "234" "1234"),  # the two timestamp parts overlap
            ("1712345678901", "q4WmzTa8L" "712" "7890"),
            ("abcdefg", "q4WmzTa8L" "bcd" "cdef"),
        ]
        for timestamp, expected in cases:
            with self.subTest(timestamp):
                self.assertEqual(url_cipher.key_text(timestamp), expected)
                self.assertEqual(len(expected), 16)

    def test_short_timestamp_keys_nothing(self):
        for timestamp in ("", "1", "1234"):
            with self.subTest(timestamp):
                self.assertRaises(ValueError, url_cipher.key_text, timestamp)


class KnownAnswerTest(unittest.TestCase):
    def test_published_des_vectors(self):
        for vector in load_vectors()["des_ecb"]:
            with self.subTest(vector["source"]):
                des = DES.new(bytes.fromhex(vector["key"]), DES.MODE_ECB)
                plain, cipher = bytes.fromhex(vector["plaintext"]), bytes.fromhex(vector["ciphertext"])
                self.assertEqual(des.encrypt(plain), cipher)
                self.assertEqual(des.decrypt(cipher), plain)

    def test_url_cases(self):
        vectors = load_vectors()["url_cipher"]
        self.assertEqual(vectors["constant"], url_cipher.SHARED_CONSTANT)
        for case in vectors["cases"]:
            with self.subTest(case["timestamp"]):
                digest = hashlib.md5(case["key_text"].encode("ascii")).hexdigest().upper()
                self.assertEqual((case["key_md5"], case["des_key"]), (digest, digest[:16]))
                self.assertEqual(url_cipher.key_text(case["timestamp"]), case["key_text"])
                self.assertEqual(url_cipher.encipher(case["url"], case["timestamp"]), case["cipher_base64"])
                self.assertEqual(reference_decipher(case["cipher_base64"], case["key_text"]),
                                 case["url"].encode("ascii"))
                # zero padding to whole blocks, no block more
                self.assertEqual(len(base64.b64decode(case["cipher_base64"])), -(-len(case["url"]) // 8) * 8)

    def test_round_trip(self):
        for url in ("h", "http://127.0.0.1:1/x", "http://a/bcd.exe", "ht" + "x" * 990):
            with self.subTest(len(url)):
                self.assertEqual(url_cipher.decipher(url_cipher.encipher(url, "1712345678"), "1712345678"),
                                 url.encode("ascii"))


if __name__ == "__main__":
    unittest.main()
