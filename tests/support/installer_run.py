"""Helpers for end-to-end tests that run the real KestrovaInstaller.exe under Wine and a virtual display."""

import os
import subprocess
import time

SOURCE_DIR = os.environ.get("KESTROVA_SOURCE_DIR", os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__)))))
BINARY_DIR = os.environ.get("KESTROVA_BINARY_DIR", os.path.join(SOURCE_DIR, "build"))
WINE_RUN = os.path.join(SOURCE_DIR, "tests", "support", "wine-run.sh")
INSTALLER = os.path.join(BINARY_DIR, "app", "KestrovaInstaller.exe")
PREFIX = os.environ.get("KESTROVA_DEFAULT_WINEPREFIX", os.path.join(BINARY_DIR, "wineprefix"))
TEST_PACKAGE_DIR = os.path.join(BINARY_DIR, "tests", "support", "test_package")
PACKAGE = os.path.join(TEST_PACKAGE_DIR, "ZtKestrova.exe")  # the test package as built
PRODUCT = os.path.join(TEST_PACKAGE_DIR, "Kestrova.exe")    # the test product it installs
APP_INFO = r"HKCU\Software\Kestrova\AppInfo"
RUNTIME_KEY = r"HKLM\SOFTWARE\Microsoft\VisualStudio\14.0\VC\Runtimes"
UNINSTALL_KEY = r"HKLM\SoftWare\Microsoft\Windows\CurrentVersion\Uninstall"


def wine_reg(*args):
    """Runs Wine's reg.exe in the tests' prefix; returns the finished process (text output)."""
    env = wine_env()
    env.update(WINEPREFIX=PREFIX, WINEDEBUG="-all")
    return subprocess.run(["wine", "reg", *args], env=env, capture_output=True, text=True,
                          errors="replace")


def download_folders():
    """The installer's download folders in the tests' prefix (below the temporary folder)."""
    import glob
    return glob.glob(os.path.join(PREFIX, "drive_c", "users", "*", "**", "orvsoft"),
                     recursive=True)


def clear_download_folders():
    """Removes earlier packages and their run logs (the test package counts its runs there)."""
    for folder in download_folders():
        for name in os.listdir(folder):
            os.remove(os.path.join(folder, name))


DEFAULT_INSTALL_DIR = r"C:\Program Files (x86)\Z7Kestrova"


def forget_installations():
    """No earlier installation in the tests' prefix: no application key (its InstallerPath would
    fix the folder and make the exit button end the program), no installed product, and no
    package or run log in the download folders."""
    import shutil
    wine_reg("delete", APP_INFO, "/f")
    shutil.rmtree(linux_path(DEFAULT_INSTALL_DIR), ignore_errors=True)
    clear_download_folders()


def isolated_installation(testcase):
    """Forgets installations now and again when |testcase| ends, so tests that install leave
    nothing behind for the next one."""
    forget_installations()
    testcase.addCleanup(forget_installations)


def linux_path(windows_path):
    """Where a "C:\\..." path of the tests' prefix lies on this machine."""
    drive, rest = windows_path.split(":", 1)
    return os.path.join(PREFIX, "dosdevices", drive.lower() + ":", *rest.strip("\\").split("\\"))


def wine_env(prefix=None):
    env = dict(os.environ)
    env.setdefault("KESTROVA_DEFAULT_WINEPREFIX", os.path.join(BINARY_DIR, "wineprefix"))
    if prefix:
        env["KESTROVA_WINEPREFIX"] = prefix
    return env


def start_installer(*args, prefix=None):
    """Starts one copy of the installer; the returned process is the Windows program itself."""
    return start_program(INSTALLER, *args, prefix=prefix)


def start_program(program, *args, prefix=None, extra_env=None):
    """Starts a Windows program of the build under Wine, with extra environment variables."""
    env = wine_env(prefix)
    env.update(extra_env or {})
    return subprocess.Popen([WINE_RUN, program, *args], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def windows_path(path):
    """The path as a Windows program under Wine sees it (drive Z: is the Linux root)."""
    return "Z:" + path.replace("/", "\\")


def find_windows(name_pattern):
    """Ids of visible X windows whose title matches the regular expression."""
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name_pattern],
                            capture_output=True, text=True)
    return [w for w in result.stdout.split() if w]


def wait_for_window(name_pattern, timeout=60.0, exclude=()):
    """Waits for a window titled like the pattern, other than those in |exclude|."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        windows = [w for w in find_windows(name_pattern) if w not in exclude]
        if windows:
            return windows[0]
        time.sleep(0.25)
    raise AssertionError(f"no window titled /{name_pattern}/ appeared within {timeout:.0f} s")


def wait_until_gone(name_pattern, timeout=30.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if not find_windows(name_pattern):
            return
        time.sleep(0.25)
    raise AssertionError(f"window /{name_pattern}/ still shown after {timeout:.0f} s")


def send_key(window, key):
    # Without a window manager X gives keys to the window under the pointer: put it there.
    x, y, width, height = window_geometry(window)
    xdotool("mousemove", str(x + width // 2), str(y + height // 2))
    subprocess.run(["xdotool", "windowactivate", "--sync", window], capture_output=True, timeout=10)
    subprocess.run(["xdotool", "key", "--window", window, key], check=True, timeout=10)


def screenshot(path):
    subprocess.run(["import", "-window", "root", path], capture_output=True, timeout=30)


class Screen:
    """A screenshot of the whole display: kept as a PNG for a person to look at, and its pixels
    for the test to check."""

    def __init__(self, path):
        screenshot(path)
        ppm = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], capture_output=True,
                             check=True, timeout=30).stdout
        magic, width, height, _, self.pixels = ppm.split(maxsplit=4)
        assert magic == b"P6"
        self.width, self.height = int(width), int(height)

    def pixel(self, x, y):
        """(r, g, b) at a screen point."""
        offset = (y * self.width + x) * 3
        return tuple(self.pixels[offset:offset + 3])

    def count(self, rect, predicate):
        """How many pixels of the screen rectangle (left, top, right, bottom) satisfy
        predicate((r, g, b))."""
        left, top, right, bottom = rect
        return sum(1 for y in range(top, bottom) for x in range(left, right)
                   if predicate(self.pixel(x, y)))


def near(colour, expected, tolerance=8):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True,
                          check=True, timeout=30).stdout


def visible_windows_of(class_name):
    """Ids of the visible X windows a program made (Wine names their class after the .exe)."""
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--classname", class_name],
                            capture_output=True, text=True, timeout=30)
    return [w for w in result.stdout.split() if w]


def window_geometry(window):
    """(x, y, width, height) of an X window."""
    values = dict(line.split("=", 1) for line in
                  xdotool("getwindowgeometry", "--shell", window).split())
    return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))


def stop(process):
    if process.poll() is None:
        process.kill()
        process.wait(timeout=30)


class StandinServer:
    """The stand-in services on the fixed port the default build talks to (use under a CTest
    resource lock). Usable as a context manager."""

    def __init__(self, port=18080, package=None, runtime=None):
        self.port = port
        self.package = package  # the file served as the full package
        self.runtime = runtime  # the file served as both runtime installers
        self.url = f"http://127.0.0.1:{port}"
        self.process = None
        self.tmp = None

    def __enter__(self):
        import tempfile
        self.tmp = tempfile.TemporaryDirectory()
        port_file = os.path.join(self.tmp.name, "port")
        self.process = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(SOURCE_DIR, "server", "standin.py"), "--port",
             str(self.port), "--port-file", port_file, "--quiet",
             "--db", os.path.join(self.tmp.name, "events.sqlite3")] +
            (["--package", self.package] if self.package else []) +
            (["--runtime", self.runtime] if self.runtime else []),
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        deadline = time.monotonic() + 20
        while not (os.path.exists(port_file) and os.path.getsize(port_file)):
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise AssertionError("stand-in server did not start: " +
                                     self.process.stderr.read().decode(errors="replace"))
            time.sleep(0.05)
        return self

    def __exit__(self, *exc):
        self.process.kill()
        self.process.wait(timeout=10)
        self.tmp.cleanup()

    def post(self, path, value):
        """POSTs a JSON value to one of the stand-in's control paths."""
        import json
        import urllib.request
        request = urllib.request.Request(f"{self.url}{path}", data=json.dumps(value).encode(),
                                         method="POST",
                                         headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(request, timeout=10) as answer:
            return answer.status == 200

    def add_faults(self, faults):
        return self.post("/__faults", faults)

    def events(self, event_id=None):
        import json
        import urllib.request
        query = f"?event={event_id}" if event_id else ""
        with urllib.request.urlopen(f"{self.url}/__events{query}", timeout=10) as answer:
            body = json.load(answer)
        return body["events"] if isinstance(body, dict) else body

    def fail_every_download(self, count=1000):
        """Makes every download fail: the package service answers 500 and both CDNs 404 with an
        error page, |count| times each."""
        page = "<html>not here</html>"
        return self.add_faults([
            {"path": "/caller?c=site&a=downloadPackage", "mode": "respond", "status": 500,
             "count": count},
            {"path": "/app3/Kestrova/ZtKestrova_xp.exe", "mode": "respond", "status": 404,
             "count": count, "body": page},
            {"path": "/app/ZtKestrova.exe", "mode": "respond", "status": 404, "count": count,
             "body": page},
        ])

    def requests(self, path):
        """The requests the server received for one path, oldest first."""
        import json
        import urllib.parse
        import urllib.request
        query = urllib.parse.urlencode({"path": path})
        with urllib.request.urlopen(f"{self.url}/__requests?{query}", timeout=10) as answer:
            body = json.load(answer)
        return body["requests"] if isinstance(body, dict) else body

    def wait_for_event(self, event_id, timeout=60.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = self.events(event_id)
            if found:
                return found
            time.sleep(0.25)
        raise AssertionError(f"no {event_id} event reached the logging service in {timeout:.0f} s")
