"""Drives the probe build of the installer (KestrovaInstallerProbe.exe): the real program plus a
command file through which a test reads the control tree and switches pages."""

import json
import os
import subprocess
import tempfile
import time

import installer_run as run

PROBE = os.path.join(run.BINARY_DIR, "tests", "app", "KestrovaInstallerProbe.exe")
WINDOW_TITLE = "Kestrova 安装程序"
DPI_PREFIX = os.path.join(run.BINARY_DIR, "wineprefix-dpi")


def make_dpi_prefix(dpi):
    """A prefix of its own for tests that change the DPI, so other tests keep 96."""
    subprocess.run(["bash", os.path.join(run.SOURCE_DIR, "tests", "support", "wine-prefix.sh"),
                    DPI_PREFIX], check=True, timeout=600)
    subprocess.run([run.WINE_RUN, "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels",
                    "/t", "REG_DWORD", "/d", str(dpi), "/f"], env=run.wine_env(DPI_PREFIX),
                   check=True, capture_output=True, timeout=120)
    return DPI_PREFIX


class ProbedInstaller:
    """One running probe program; a context manager that ends it on leaving."""

    def __init__(self, prefix=None, args=(), program=None):
        self.prefix = prefix
        self.args = args
        self.program = program or PROBE  # e.g. a copy with other resources
        self.dir = None
        self.process = None

    def __enter__(self):
        self.dir = tempfile.TemporaryDirectory()
        env = run.wine_env(self.prefix)
        env["KESTROVA_PROBE_DIR"] = "Z:" + self.dir.name.replace("/", "\\")
        env["WINEDEBUG"] = os.environ.get("PROBE_WINEDEBUG", "-all")
        self.process = subprocess.Popen([run.WINE_RUN, self.program, *self.args], env=env,
                                        stdout=subprocess.DEVNULL,
                                        stderr=None if "PROBE_WINEDEBUG" in os.environ else subprocess.DEVNULL)
        self.wait_for_own_window()
        self.tree = self.wait_for_tree()
        # Let the fade-in end; Wine may give the window a new X window meanwhile, so look again.
        time.sleep(0.6)
        self.window = self.wait_for_own_window()
        return self

    def __exit__(self, *exc):
        # End it from inside, as closing the window would, and wait until its window is gone,
        # so the next program of the test does not meet this one's window or instance lock.
        if self.process.poll() is None:
            try:
                self.command("exit", timeout=10)
            except AssertionError:
                pass
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                run.stop(self.process)
        self.dir.cleanup()

    def own_windows(self):
        """Visible X windows of this program (X ids are reused, so titles alone can mislead)."""
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid)],
                             capture_output=True, text=True).stdout
        return [w for w in out.split() if w]

    def wait_for_own_window(self, timeout=60.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for window in self.own_windows():
                name = subprocess.run(["xdotool", "getwindowname", window], capture_output=True,
                                      text=True).stdout.strip()
                if name == WINDOW_TITLE:
                    return window
            if self.process.poll() is not None:
                break
            time.sleep(0.25)
        raise AssertionError(f"the program showed no window titled {WINDOW_TITLE!r}")

    def command(self, text, timeout=30.0):
        """Runs one probe command and returns its JSON answer."""
        reply = os.path.join(self.dir.name, "reply")
        if os.path.exists(reply):
            os.remove(reply)
        staging = os.path.join(self.dir.name, "command.tmp")
        with open(staging, "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(staging, os.path.join(self.dir.name, "command"))
        deadline = time.monotonic() + timeout
        while not os.path.exists(reply):
            if self.process.poll() is not None:
                raise AssertionError(f"the program ended (code {self.process.returncode}) "
                                     f"before answering {text!r}")
            if time.monotonic() > deadline:
                raise AssertionError(f"no answer to {text!r} within {timeout:.0f} s")
            time.sleep(0.05)
        with open(reply, encoding="utf-8") as f:
            return json.loads(f.read())

    def wait_for_tree(self, which="main", timeout=30.0):
        deadline = time.monotonic() + timeout
        while True:
            tree = self.command(f"tree {which}")
            if tree is not None or time.monotonic() > deadline:
                return tree
            time.sleep(0.2)

    def controls(self, which="main"):
        return self.command(f"tree {which}")["controls"]

    def window_geometry(self, window=None):
        """The X window's position and size as xdotool sees them: (x, y, width, height)."""
        out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window or self.window],
                             capture_output=True, text=True, check=True).stdout
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def click_control(self, name, which="main", button=1):
        """Clicks the middle of a named control (client coordinates of its window)."""
        tree = self.command(f"tree {which}")
        left, top, right, bottom = tree["controls"][name]["rect"]
        x0, y0 = self.client_origin(tree)
        # No --sync: it waits forever when the pointer is already there.
        subprocess.run(["xdotool", "mousemove", str(x0 + (left + right) // 2),
                        str(y0 + (top + bottom) // 2), "sleep", "0.15", "click", str(button)],
                       check=True, timeout=10)

    @staticmethod
    def client_origin(tree):
        """Screen position of a window's client area: its window rect (no frame is drawn)."""
        return tree["window_rect"][0], tree["window_rect"][1]


def page_shown(app, page):
    """The window's tree when |page| is visible, else None (for wait_until)."""
    tree = app.command("tree")
    return tree if tree["controls"][page]["visible"] else None


def wait_until(predicate, timeout=10.0, message="condition"):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError(f"{message} not reached within {timeout:.0f} s")


def screen_pixels(rect, path=None):
    """The RGB pixels of a screen rectangle (left, top, right, bottom), row by row; takes a fresh
    screenshot unless |path| names one."""
    if path is None:
        fd, path = tempfile.mkstemp(suffix=".png")
        os.close(fd)
        run.screenshot(path)
    left, top, right, bottom = rect
    out = subprocess.run(["convert", path, "-crop", f"{right - left}x{bottom - top}+{left}+{top}",
                          "+repage", "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    return [tuple(out[i:i + 3]) for i in range(0, len(out), 3)]


def control_screen_rect(tree, name):
    left, top, right, bottom = tree["controls"][name]["rect"]
    x0, y0 = ProbedInstaller.client_origin(tree)
    return (x0 + left, y0 + top, x0 + right, y0 + bottom)
