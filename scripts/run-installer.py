#!/usr/bin/python3
"""Runs the stand-in services and the installer under Wine on the current X display, saves a
screenshot of the installer window and prints its path (the second half of scripts/run.sh)."""

import argparse
import os
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--screenshot", required=True)
    parser.add_argument("--mode", choices=("interactive", "virtual"), default="virtual")
    args = parser.parse_args()
    os.environ["KESTROVA_BINARY_DIR"] = args.build
    import installer_run as run

    server = subprocess.Popen(["/usr/bin/python3", os.path.join(ROOT, "server", "standin.py"),
                               "--port", "18080", "--quiet",
                               "--db", os.path.join(args.build, "standin.sqlite3")])
    installer = None
    try:
        time.sleep(0.5)
        if server.poll() is not None:
            sys.exit("run: the stand-in services could not start (is port 18080 taken?)")
        print("run: stand-in services on http://127.0.0.1:18080/ (event reports at that page)")
        installer = run.start_installer()
        run.wait_for_window("Kestrova 安装程序")
        time.sleep(1.0)  # the window fades in
        os.makedirs(os.path.dirname(args.screenshot), exist_ok=True)
        run.screenshot(args.screenshot)
        print(f"run: screenshot of the installer window: {args.screenshot}")
        if args.mode == "interactive":
            print("run: the installer is open on your display; close it to end")
            code = installer.wait()
            print(f"run: the installer ended with exit code {code}")
    finally:
        if installer is not None:
            run.stop(installer)
        server.terminate()
        server.wait(timeout=10)


if __name__ == "__main__":
    main()
