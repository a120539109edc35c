"""What the server has seen, for people and for tests: the installations, the whole conversation
of one installation (its requests and reports in order) and the latest reports.

  GET /                        page: installations and latest reports (?limit=N&event=ID)
  GET /?installation=ID        page: the conversation of one installation
  GET /__installations         JSON: one summary per installation, the most recent first
  GET /__installations/ID      JSON: the conversation of one installation, oldest first
  GET /offline/disk.html       the offline-package page the installer opens
  GET /user-agreement/         the user-agreement page the installer opens
"""

import datetime
import html
import urllib.parse

from . import logging_service
from .messages import Response

INSTALLATIONS_PREFIX = "/__installations/"
STYLE = ("td{font:12px monospace;vertical-align:top;border-bottom:1px solid #ddd}"
         "th{text-align:left}")
EVENT_COLUMNS = (("id", "#"), ("received", "received"), ("event_id", "event"), ("imei", "imei"),
                 ("appver", "appver"), ("app_name", "appName"), ("data", "data"),
                 ("cookie", "Cookie"), ("user_agent", "User-Agent"), ("error", "error"))
CONVERSATION_COLUMNS = (("seq", "#"), ("time", "time"), ("method", "method"), ("target", "target"),
                        ("status", "status"), ("body_bytes", "bytes sent"), ("fault", "fault"),
                        ("error", "error"), ("installation_source", "known by"),
                        ("report", "report"))


def register(server):
    server.router.add("GET", "/", lambda request: page(server.store, request))
    server.router.add("GET", "/__installations",
                      lambda request: Response.json({"installations": installations(server.store)}))
    server.router.add("GET", INSTALLATIONS_PREFIX, lambda request: conversation_json(server.store, request),
                      prefix=True)
    for path, title, text in (
            ("/offline/disk.html", "Kestrova offline package",
             "The full Kestrova package for installing without the online installer."),
            ("/user-agreement/", "Kestrova user agreement",
             "The terms under which Kestrova may be installed and used.")):
        server.router.add("GET", path, lambda request, title=title, text=text: Response.html(
            "<!doctype html><title>%s</title><h1>%s</h1><p>%s</p>" % (title, title, text)))


def installations(store):
    return [dict(row, first=_clock(row["first"]), last=_clock(row["last"])) for row in store.installations()]


def conversation(store, installation):
    """The requests of one installation in arrival order, each report decoded."""
    entries = []
    for row in store.requests(installation=installation):
        entry = {key: row[key] for key in ("method", "target", "path", "status", "body_bytes", "fault",
                                           "error", "installation_source")}
        entry.update(seq=row["id"], time=_clock(row["received"]), report=None)
        if row["event_row"] is not None:
            report = store.report(row["event_row"])
            entry["report"] = report and logging_service.event_json(report)
        entries.append(entry)
    return entries


def conversation_json(store, request):
    installation = urllib.parse.unquote(request.path[len(INSTALLATIONS_PREFIX):])
    return Response.json({"installation": installation, "conversation": conversation(store, installation)})


def _clock(seconds):
    if seconds is None:
        return None
    moment = datetime.datetime.fromtimestamp(seconds, datetime.timezone.utc)
    return moment.isoformat(timespec="milliseconds")


def _cell(value):
    return "<td>%s</td>" % html.escape("" if value is None else str(value))


def _table(columns, rows):
    head = "".join("<th>%s</th>" % html.escape(title) for _, title in columns)
    body = "".join("<tr>%s</tr>\n" % "".join(_cell(row.get(key)) for key, _ in columns) for row in rows)
    return "<table><tr>%s</tr>\n%s</table>\n" % (head, body)


def _installation_list(store):
    rows = "".join(
        '<li><a href="/?installation=%s">%s</a>: %d requests, %d reports, %s to %s</li>\n'
        % (urllib.parse.quote(row["installation"]), html.escape(row["installation"]), row["requests"],
           row["reports"], row["first"], row["last"])
        for row in installations(store))
    return "<h2>Installations</h2>\n<ul>\n%s</ul>\n" % rows


def _report_text(entry):
    report = entry["report"]
    return report and "%s %s" % (report["event_id"], report["data"] or "")


def page(store, request):
    installation = request.query.get("installation")
    if installation is not None:
        entries = [dict(entry, report=_report_text(entry)) for entry in conversation(store, installation)]
        title = "Conversation of %s" % installation
        content = '<p><a href="/">all installations</a></p>\n' + _table(CONVERSATION_COLUMNS, entries)
    else:
        rows = store.latest(limit=max(1, request.int_query("limit", 100)), event_id=request.query.get("event"))
        title = "Kestrova stand-in"
        content = (_installation_list(store) + "<h2>Latest event reports</h2>\n"
                   + _table(EVENT_COLUMNS, list(reversed(rows))))
    return Response.html("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%s</title>"
                         "<style>%s</style></head><body>\n<h1>%s</h1>\n%s</body></html>\n"
                         % (html.escape(title), STYLE, html.escape(title), content))
