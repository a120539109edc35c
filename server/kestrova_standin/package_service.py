"""The package service: tells the installer where to download the full package.

  POST /caller?c=site&a=downloadPackage&instver=1818&bits=x86|x64&channel=C&encver=1

answers {"result":0,"message":"success","data":{"url":CIPHER,"timestamp":TEXT}}, where CIPHER is
the download URL enciphered for this timestamp (url_cipher.py) and TEXT the Unix time in seconds.
The URL points at this server's handed-out package path for the installation that asked (its
"imei" cookie). A request without the fixed query values (instver=1818, bits x86 or x64, a
channel, encver=1) is refused with "result" 1.

Tests shape the answer through the control API; settings stay until changed or deleted:

  POST   /__package_service  a JSON object of settings, merged into the current ones:
           url          the URL to hand out; one starting with "/" is a path on this server
           timestamp    the "timestamp" member, any JSON value (default: the current time)
           cipher_text  the "url" member exactly as sent, instead of the enciphered URL
           result, message   those members (default 0 and "success")
           status       HTTP status (default 200); a 3xx answer carries only a Location header
                        (location, default "/"; a path is taken on this server)
           omit         members to leave out, of "result", "message", "data", "url", "timestamp"
           names        member names as sent, e.g. {"result": "Result", "url": "URL"}
           trailing     text sent after the JSON document
  GET    /__package_service  the current settings
  DELETE /__package_service  back to the default answer

A timestamp shorter than 5 characters keys no cipher; such an answer still carries a cipher text,
keyed as if the timestamp were padded with "0" to 5 characters, which the installer cannot
decipher.
"""

import json
import threading
import time

from . import cdn, url_cipher
from .messages import Response

QUERY = {"c": "site", "a": "downloadPackage"}
FIXED_QUERY = {"instver": "1818", "encver": "1"}
BITS = ("x86", "x64")
MEMBERS = ("result", "message", "data", "url", "timestamp")
SETTINGS = ("url", "timestamp", "cipher_text", "result", "message", "status", "location", "omit",
            "names", "trailing")


class AnswerSettings:
    """What the next answers look like; shared by the request threads."""

    def __init__(self):
        self._lock = threading.Lock()
        self._settings = {}

    def update(self, changes):
        _check_settings(changes)
        with self._lock:
            self._settings.update(changes)
            return dict(self._settings)

    def snapshot(self):
        with self._lock:
            return dict(self._settings)

    def clear(self):
        with self._lock:
            self._settings = {}


def _check_settings(changes):
    if not isinstance(changes, dict):
        raise ValueError("settings are a JSON object")
    unknown = set(changes) - set(SETTINGS)
    if unknown:
        raise ValueError("unknown settings: %s (known: %s)" % (", ".join(sorted(unknown)), ", ".join(SETTINGS)))
    if "status" in changes and not isinstance(changes["status"], int):
        raise ValueError("status is a number")
    if not set(changes.get("omit", [])) <= set(MEMBERS):
        raise ValueError("omit names members of %s" % ", ".join(MEMBERS))
    names = changes.get("names", {})
    if not isinstance(names, dict) or not all(isinstance(v, str) for v in names.values()):
        raise ValueError("names maps member names to the names sent")
    for key in ("url", "cipher_text", "location", "trailing"):
        if key in changes and not isinstance(changes[key], str):
            raise ValueError("%s is a text" % key)


def register(server):
    server.package_answer = AnswerSettings()
    router = server.router
    router.add("POST", "/caller", lambda request: answer(server, request), query=QUERY)
    router.add("POST", "/__package_service", lambda request: change_settings(server, request))
    router.add("GET", "/__package_service",
               lambda request: Response.json({"settings": server.package_answer.snapshot()}))
    router.add("DELETE", "/__package_service", lambda request: clear_settings(server))


def refusal(request):
    """Why the request lacks what every installer sends, None if it does not."""
    for name, value in FIXED_QUERY.items():
        if request.query.get(name) != value:
            return "%s must be %s" % (name, value)
    if request.query.get("bits") not in BITS:
        return "bits must be x86 or x64"
    if "channel" not in request.query:
        return "no channel"
    return None


def answer(server, request):
    problem = refusal(request)
    if problem:
        return Response.json({"result": 1, "message": "bad request: " + problem})
    settings = server.package_answer.snapshot()
    status = settings.get("status", 200)
    if 300 <= status < 400:
        return Response(status, b"", None, [("Location", _on_server(server, settings.get("location", "/")))])
    text = json.dumps(_document(server, request, settings), ensure_ascii=False, separators=(",", ":"))
    return Response(status, text + settings.get("trailing", ""), "application/json; charset=utf-8")


def _on_server(server, url):
    return server.url(url) if url.startswith("/") else url


def _document(server, request, settings):
    timestamp = settings.get("timestamp", str(int(time.time())))
    url = _on_server(server, settings.get("url") or cdn.handed_out_url(server, request.cookie("imei")))
    cipher = settings.get("cipher_text")
    if cipher is None:
        cipher = url_cipher.encipher(url, str(timestamp).ljust(url_cipher.MIN_TIMESTAMP, "0"))
    document = {"result": settings.get("result", 0), "message": settings.get("message", "success"),
                "data": {"url": cipher, "timestamp": timestamp}}
    return _shape(document, set(settings.get("omit", [])), settings.get("names", {}))


def _shape(members, omit, names):
    """The members without those omitted, renamed as configured, nested objects too."""
    return {names.get(name, name): _shape(value, omit, names) if isinstance(value, dict) else value
            for name, value in members.items() if name not in omit}


def change_settings(server, request):
    try:
        settings = server.package_answer.update(request.json_body())
    except ValueError as err:  # json.JSONDecodeError is a ValueError
        return Response.json({"ok": False, "error": str(err)}, 400)
    return Response.json({"ok": True, "settings": settings})


def clear_settings(server):
    server.package_answer.clear()
    return Response.json({"ok": True})
