"""The test-control API: scripting faults, reading the request log, resetting the server.

  POST   /__faults     JSON fault or list of faults (see faults.py); answers the faults added
  GET    /__faults     the faults still pending
  DELETE /__faults     drops every fault (?path=P: only those of one path)
  GET    /__requests   ?limit=N&path=P&installation=ID: the latest client requests oldest first,
                       each with its header lines in arrival order, body, per-path attempt
                       number, installation and answer, plus "attempts": the number of
                       requests per path
  DELETE /__requests   clears the request log and the attempt counts
  POST   /__reset      clears faults, request log and stored events, and restores the package
                       service's default answer
  GET    /__health     {"ok": true, "port": N}
"""

from .messages import Response
from .faults import FaultError


def register(server):
    router = server.router
    router.add("POST", "/__faults", lambda request: add_faults(server, request))
    router.add("GET", "/__faults", lambda request: Response.json({"faults": server.faults.describe()}))
    router.add("DELETE", "/__faults", lambda request: clear_faults(server, request))
    router.add("GET", "/__requests", lambda request: list_requests(server, request))
    router.add("DELETE", "/__requests", lambda request: clear_requests(server))
    router.add("POST", "/__reset", lambda request: reset(server))
    router.add("GET", "/__health", lambda request: Response.json({"ok": True, "port": server.port}))


def add_faults(server, request):
    try:
        faults = server.faults.add(request.json_body())
    except (ValueError, FaultError) as err:  # json.JSONDecodeError is a ValueError
        return Response.json({"ok": False, "error": str(err)}, 400)
    return Response.json({"ok": True, "faults": [f.describe() for f in faults]})


def clear_faults(server, request):
    server.faults.clear(request.query.get("path"))
    return Response.json({"ok": True})


def list_requests(server, request):
    try:
        limit = int(request.query["limit"]) if "limit" in request.query else None
    except ValueError:
        return Response.json({"ok": False, "error": "limit is not a number"}, 400)
    requests, attempts = server.request_log.snapshot(limit, request.query.get("path"),
                                                     request.query.get("installation"))
    return Response.json({"requests": requests, "attempts": attempts})


def clear_requests(server):
    server.request_log.clear()
    return Response.json({"ok": True})


def reset(server):
    server.faults.clear()
    server.request_log.clear()
    server.store.clear_events()
    server.package_answer.clear()
    return Response.json({"ok": True})

