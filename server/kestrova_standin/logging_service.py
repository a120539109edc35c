"""The logging service: receives event reports, stores them and shows them.

A report is a POST to /caller?c=site&a=writelog whose body is "log=" followed by the Base64 of
the UTF-8 JSON event. The installer sends the Base64 text as it is ("+", "/" and "=" unescaped);
other senders may URL-encode it, or a proxy may have turned "+" into a space. All of these decode
to the same report. Every report is stored, also one that cannot be decoded or is not valid JSON
(the installer writes user text into events without escaping it).
"""

import base64
import binascii
import datetime
import json
import re
import urllib.parse

from .messages import Response

WRITELOG_QUERY = {"c": "site", "a": "writelog"}
ENVELOPE_FIELDS = (("eventId", "event_id"), ("imei", "imei"), ("appver", "appver"),
                   ("appName", "app_name"))


def register(server):
    server.router.add("POST", "/caller", lambda request: write_log(server.store, request),
                      query=WRITELOG_QUERY)
    server.router.add("GET", "/__events", lambda request: list_events(server.store, request))
    server.router.add("DELETE", "/__events", lambda request: clear_events(server.store))


def extract_log_field(body):
    """The Base64 text of the "log" form field (the whole body if it has no such field)."""
    text = body.decode("latin-1").strip()
    value = text
    for field in text.split("&"):  # "&" never occurs in Base64
        name, sep, rest = field.partition("=")
        if sep and urllib.parse.unquote(name).strip() == "log":
            value = rest
            break
    if "%" in value:
        value = urllib.parse.unquote(value)  # percent escapes only: "+" stays "+"
    value = value.replace(" ", "+")  # Base64 has no spaces: a form decoder made them from "+"
    value = re.sub(r"[\r\n\t]", "", value)
    return value.replace("-", "+").replace("_", "/")  # URL-safe alphabet too


def decode_base64(text):
    """Bytes of a Base64 text with or without padding; raises ValueError when it is not Base64."""
    stripped = text.rstrip("=")
    if not stripped or len(stripped) % 4 == 1:
        raise ValueError("no Base64 text" if not stripped else "Base64 text has a bad length")
    try:
        return base64.b64decode(stripped + "=" * (-len(stripped) % 4), validate=True)
    except binascii.Error as err:
        raise ValueError("not Base64: %s" % err) from None


def _lenient_field(raw, key):
    match = re.search(r'"%s"\s*:\s*"([^"]*)"' % re.escape(key), raw)
    return match.group(1) if match else None


def _lenient_data(raw):
    """The data object's text of an event that is not valid JSON: what follows "data": up to
    the envelope's closing brace."""
    match = re.search(r'"data"\s*:\s*(\{.*\})\s*\}\s*$', raw, re.S)
    return match.group(1) if match else None


def parse_report(body):
    """Decodes one report body into the columns of the events table."""
    fields = {"body": body.decode("utf-8", "replace"), "json_valid": 0, "raw": None, "error": None}
    try:
        decoded = decode_base64(extract_log_field(body))
    except ValueError as err:
        fields["error"] = str(err)
        return fields
    try:
        raw = decoded.decode("utf-8")
    except UnicodeDecodeError as err:
        raw = decoded.decode("utf-8", "replace")
        fields["error"] = "report text is not UTF-8: %s" % err
    fields["raw"] = raw
    try:
        event = json.loads(raw)
        if not isinstance(event, dict):
            raise ValueError("the report is not a JSON object")
    except ValueError as err:
        fields["error"] = fields["error"] or "report text is not valid JSON: %s" % err
        for key, column in ENVELOPE_FIELDS:
            fields[column] = _lenient_field(raw, key)
        fields["data"] = _lenient_data(raw)
        return fields
    fields["json_valid"] = 1
    for key, column in ENVELOPE_FIELDS:
        value = event.get(key)
        fields[column] = value if value is None or isinstance(value, str) else json.dumps(value)
    if "data" in event:
        fields["data"] = json.dumps(event["data"], ensure_ascii=False, separators=(",", ":"))
    return fields


def _now():
    return datetime.datetime.now(datetime.timezone.utc).isoformat(timespec="milliseconds")


def write_log(store, request):
    fields = parse_report(request.body)
    event_row = store.add(received=_now(),
                          cookie="\n".join(request.header_values("Cookie")) or None,
                          user_agent="\n".join(request.header_values("User-Agent")) or None,
                          remote="%s:%d" % request.client[:2], **fields)
    request.event_row = event_row
    if fields.get("imei"):
        request.installation = (fields["imei"], "report")
    if fields["raw"] is None:
        return Response.json({"result": 1, "message": fields["error"], "id": event_row}, 400)
    return Response.json({"result": 0, "message": "ok", "id": event_row})


def event_json(row):
    event = dict(row)
    try:
        event["data_object"] = json.loads(row["data"]) if row["data"] else None
    except ValueError:
        event["data_object"] = None
    event["json_valid"] = bool(row["json_valid"])
    return event


def list_events(store, request):
    rows = store.latest(limit=max(1, request.int_query("limit", 100)),
                        event_id=request.query.get("event"), after=request.int_query("after", 0))
    return Response.json({"events": [event_json(row) for row in rows]})


def clear_events(store):
    store.clear_events()
    return Response.json({"ok": True})
