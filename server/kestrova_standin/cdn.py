"""The download servers: the two fixed CDN paths of the full package and the path the package
service hands out, all serving one package file; and the runtime CDN's two runtime installers,
both serving one runtime file.

The file is read at every request, so a test may rewrite it between downloads. The handed-out
path carries the installation's machine identifier (/package/<imei>/ZtKestrova.exe): the URL
moniker sends no cookies of ours, and the path is how its download is put down to an
installation.

  GET /app3/Kestrova/ZtKestrova_xp.exe, GET /app/ZtKestrova.exe, GET /package/[<imei>/]ZtKestrova.exe
  POST   /__package  {"file": PATH}: serve that file from now on
  GET    /__package  the file served, its size and the download paths
  DELETE /__package  back to the file given at start (--package)
  GET /app3/Kestrova/vc_redist.x86.exe, GET /app3/Kestrova/vc_redist.x64.exe
  POST   /__runtime  {"file": PATH}: serve that file as both runtime installers from now on
  DELETE /__runtime  back to the file given at start (--runtime)
"""

import os
import re
import threading

from .messages import Response

CDN_PATHS = ("/app3/Kestrova/ZtKestrova_xp.exe", "/app/ZtKestrova.exe")
RUNTIME_PATHS = ("/app3/Kestrova/vc_redist.x86.exe", "/app3/Kestrova/vc_redist.x64.exe")
HANDED_OUT_PREFIX = "/package/"
PACKAGE_NAME = "ZtKestrova.exe"
# Only such identifiers go into a handed-out path: the installer sends 32 hex digits, and the
# service must keep the enciphered URL within the 1000 bytes the installer accepts.
_INSTALLATION_PATTERN = re.compile(r"[0-9A-Za-z_-]{1,64}")


class PackageFile:
    """A file the download paths serve (the package, the runtime installer); None serves 404."""

    def __init__(self):
        self._lock = threading.Lock()
        self.initial = None
        self._file = None

    def start_with(self, path):
        """The file served from the start, and again after DELETE /__package."""
        self.initial = self.file = path

    @property
    def file(self):
        with self._lock:
            return self._file

    @file.setter
    def file(self, path):
        with self._lock:
            self._file = path

    def read(self):
        path = self.file
        if path is None:
            return None
        with open(path, "rb") as package:
            return package.read()


def register(server):
    server.package = PackageFile()
    server.runtime = PackageFile()
    router = server.router
    for method in ("GET", "HEAD"):
        for path in CDN_PATHS:
            router.add(method, path, lambda request: serve_package(server.package))
        for path in RUNTIME_PATHS:
            router.add(method, path, lambda request: serve_package(server.runtime))
        router.add(method, HANDED_OUT_PREFIX, lambda request: serve_handed_out(server.package, request),
                   prefix=True)
    router.add("POST", "/__package", lambda request: set_package(server, request))
    router.add("GET", "/__package", lambda request: describe_package(server))
    router.add("DELETE", "/__package", lambda request: restore_package(server))
    router.add("POST", "/__runtime", lambda request: set_file(server.runtime, request))
    router.add("DELETE", "/__runtime", lambda request: restore_file(server.runtime))


def handed_out_url(server, installation):
    """The download URL the package service hands to an installation."""
    if installation and _INSTALLATION_PATTERN.fullmatch(installation):
        return server.url("%s%s/%s" % (HANDED_OUT_PREFIX, installation, PACKAGE_NAME))
    return server.url(HANDED_OUT_PREFIX + PACKAGE_NAME)


def serve_package(package):
    try:
        body = package.read()
    except OSError as err:
        return Response(500, "package file unreadable: %s\n" % err)
    if body is None:
        return Response(404, "no package file configured\n")
    return Response(200, body, "application/octet-stream")


def serve_handed_out(package, request):
    parts = request.path[len(HANDED_OUT_PREFIX):].split("/")
    if parts[-1] != PACKAGE_NAME or len(parts) > 2:
        return Response(404, "not found\n")
    if len(parts) == 2 and _INSTALLATION_PATTERN.fullmatch(parts[0]):
        request.installation = (parts[0], "url")
    return serve_package(package)


def set_package(server, request):
    answer = set_file(server.package, request)
    return answer if answer.status != 200 else describe_package(server)


def set_file(served, request):
    try:
        path = (request.json_body() or {}).get("file")
    except (ValueError, AttributeError):
        path = None
    if not isinstance(path, str) or not os.path.isfile(path):
        return Response.json({"ok": False, "error": "\"file\" must name an existing file"}, 400)
    served.file = path
    return Response.json({"ok": True, "file": path})


def restore_file(served):
    served.file = served.initial
    return Response.json({"ok": True, "file": served.file})


def describe_package(server):
    path = server.package.file
    size = os.path.getsize(path) if path and os.path.isfile(path) else None
    return Response.json({"ok": True, "file": path, "size": size,
                          "urls": [server.url(p) for p in CDN_PATHS] + [handed_out_url(server, None)]})


def restore_package(server):
    server.package.file = server.package.initial
    return describe_package(server)
