"""The server as a program: free-port start, port file, clean stop, and the test wrapper."""

import contextlib
import os
import pathlib
import signal
import sqlite3
import socket
import subprocess
import tempfile
import time
import unittest
import urllib.request

SERVER_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
STANDIN = os.path.join(SERVER_DIR, "standin.py")
WRAPPER = os.path.join(SERVER_DIR, "with-standin.sh")


def wait_for_file(path, process, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline and process.poll() is None:
        if os.path.exists(path):
            return pathlib.Path(path).read_text()
        time.sleep(0.05)
    raise AssertionError("no port file; server exit code %r" % process.poll())


class StandinProcessTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def start(self, *args):
        process = subprocess.Popen(["/usr/bin/python3", STANDIN, "--quiet"] + list(args),
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(lambda: (process.poll() is None and process.kill(), process.communicate()))
        return process

    def test_free_port_file_and_terminate(self):
        port_file = os.path.join(self.dir.name, "port")
        db = os.path.join(self.dir.name, "events.sqlite3")
        process = self.start("--port", "0", "--port-file", port_file, "--db", db)
        text = wait_for_file(port_file, process)
        self.assertRegex(text, r"^\d+\n$")
        port = int(text)
        url = "http://127.0.0.1:%d" % port
        urllib.request.urlopen(urllib.request.Request(url + "/caller?c=site&a=writelog",
                                                      data=b"log=e30="), timeout=10).read()
        process.send_signal(signal.SIGTERM)
        out, _ = process.communicate(timeout=20)
        self.assertEqual(process.returncode, 0)
        self.assertIn(("listening on %s/" % url).encode(), out)
        with self.assertRaises(OSError):
            socket.create_connection(("127.0.0.1", port), timeout=2).close()
        # the report outlives the server in its database
        with contextlib.closing(sqlite3.connect(db)) as saved:
            self.assertEqual(saved.execute("SELECT raw FROM events").fetchall(), [("{}",)])

    def test_package_option(self):
        package = os.path.join(self.dir.name, "package.exe")
        pathlib.Path(package).write_bytes(b"MZ package")
        port_file = os.path.join(self.dir.name, "port")
        process = self.start("--port", "0", "--port-file", port_file, "--package", package)
        url = "http://127.0.0.1:%d/app/ZtKestrova.exe" % int(wait_for_file(port_file, process))
        self.assertEqual(urllib.request.urlopen(url, timeout=10).read(), b"MZ package")
        missing = self.start("--port", "0", "--package", package + ".missing")
        _, err = missing.communicate(timeout=20)
        self.assertEqual(missing.returncode, 2)
        self.assertIn(b"no such file", err)

    def test_busy_port_is_an_error(self):
        with socket.socket() as busy:
            busy.bind(("127.0.0.1", 0))
            busy.listen()
            process = self.start("--port", str(busy.getsockname()[1]))
            _, err = process.communicate(timeout=20)
        self.assertNotEqual(process.returncode, 0)
        self.assertIn(b"Address already in use", err)

    def test_wrapper_runs_command_next_to_a_server_and_stops_it(self):
        script = ('/usr/bin/python3 -c "import os, urllib.request; print(urllib.request.urlopen('
                  'os.environ[\'KESTROVA_STANDIN_URL\'] + \'/__health\').status, end=\'\')" > "$1/code";'
                  ' echo "$KESTROVA_STANDIN_PORT" > "$1/port"; test -f "$KESTROVA_STANDIN_DB"; exit 3')
        result = subprocess.run([WRAPPER, "bash", "-c", script, "x", self.dir.name],
                                capture_output=True, timeout=60)
        self.assertEqual(result.returncode, 3)  # the command's exit code comes back
        self.assertIn(b"stand-in server log", result.stderr)
        self.assertEqual(pathlib.Path(self.dir.name, "code").read_text(), "200")
        port = int(pathlib.Path(self.dir.name, "port").read_text())
        with self.assertRaises(OSError):
            socket.create_connection(("127.0.0.1", port), timeout=2).close()


if __name__ == "__main__":
    unittest.main()
