"""The package service's cipher for the download URL it hands out.

The URL is zero-padded to whole 8-byte blocks, enciphered with single DES in ECB mode and
Base64-encoded. The DES key is the first 8 bytes of the MD5 digest of a 16-character key text:
characters 2 to 10 of a constant the installer shares with the service, characters 2 to 4 of the
answer's timestamp, and the 4 timestamp characters before its last one. So every answer carries
a key of its own, and a timestamp shorter than 5 characters keys nothing.

DES comes from pycryptodome (Debian's python3-pycryptodome, module Cryptodome), never from the
installer's own code, so that the two sides check each other.
"""

import base64
import hashlib

from Cryptodome.Cipher import DES

SHARED_CONSTANT = "Rq4WmzTa8Lp"
MIN_TIMESTAMP = 5


def key_text(timestamp):
    """The 16-character text whose MD5 keys the cipher; ValueError for a short timestamp."""
    if len(timestamp) < MIN_TIMESTAMP:
        raise ValueError("a timestamp of %d characters keys nothing" % len(timestamp))
    return SHARED_CONSTANT[1:10] + timestamp[1:4] + timestamp[-5:-1]


def des_key(timestamp):
    return hashlib.md5(key_text(timestamp).encode("latin-1")).digest()[:8]


def encipher(url, timestamp):
    """The Base64 cipher text of a URL (text or bytes) for an answer with this timestamp."""
    plain = url.encode("utf-8") if isinstance(url, str) else url
    plain += b"\0" * (-len(plain) % 8)
    return base64.b64encode(DES.new(des_key(timestamp), DES.MODE_ECB).encrypt(plain)).decode("ascii")


def decipher(text, timestamp):
    """The bytes of a cipher text up to the first zero byte."""
    data = base64.b64decode(text, validate=True)
    data += b"\0" * (-len(data) % 8)
    return DES.new(des_key(timestamp), DES.MODE_ECB).decrypt(data).split(b"\0", 1)[0]
