#!/usr/bin/python3
"""Runs a whole installation against the stand-in services under Wine (the second half of
scripts/run.sh). The stand-ins serve the test package (a silent installer that puts a small
"Kestrova.exe" into the chosen folder) slowly enough to watch the progress bar, and the same
small program as the runtime installers.

interactive: the installer opens on the caller's display; click "立即安装", watch the progress,
  then "立即体验" starts the installed product. A screenshot of the first page is saved.
virtual: the installation is driven by itself in a virtual display, and a screenshot of each
  page (welcome, progress, installed) is saved and its path printed.
"""

import argparse
import os
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
PORT = 18080
PACKAGE_BYTES_PER_SECOND = 512 * 1024  # the 3 MiB test package takes about six seconds


def start_services(run, build):
    server = subprocess.Popen([
        "/usr/bin/python3", os.path.join(ROOT, "server", "standin.py"), "--port", str(PORT),
        "--quiet", "--db", os.path.join(build, "standin.sqlite3"), "--package", run.PACKAGE,
        "--runtime", run.PRODUCT])
    time.sleep(0.5)
    if server.poll() is not None:
        sys.exit("run: the stand-in services could not start (is port %d taken?)" % PORT)
    # The service hands out a CDN path, and every download of the package from the CDNs goes
    # at a watchable pace.
    standin = run.StandinServer(port=PORT)  # a handle on the server just started
    standin.post("/__package_service", {"url": "/app/ZtKestrova.exe"})
    standin.add_faults([{"path": path, "mode": "slow", "rate": PACKAGE_BYTES_PER_SECOND,
                         "count": 1000}
                        for path in ("/app3/Kestrova/ZtKestrova_xp.exe", "/app/ZtKestrova.exe")])
    print("run: stand-in services on http://127.0.0.1:%d/ (event reports at that page)" % PORT)
    return server


def save(run, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    run.screenshot(path)
    print("run: screenshot: %s" % path)


def interactive(run, screenshot):
    installer = run.start_installer()
    try:
        run.wait_for_window("Kestrova 安装程序")
        time.sleep(1.0)  # the window fades in
        save(run, screenshot)
        print("run: the installer is open on your display: click 立即安装; close it to end")
        print("run: the installer ended with exit code %d" % installer.wait())
    finally:
        run.stop(installer)


def virtual(run, screenshot):
    import installer_probe as ip
    base, extension = os.path.splitext(screenshot)
    with ip.ProbedInstaller() as app:
        save(run, screenshot)
        app.click_control("btn_startinstall")
        warning = run.wait_for_window("^Kestrova$")
        run.send_key(warning, "Return")
        run.wait_until_gone("^Kestrova$")
        ip.wait_until(lambda: "正在下载" in app.controls()["progress_install_value"]["text"],
                      timeout=60, message="download under way")
        time.sleep(2.0)
        save(run, base + "-progress" + extension)
        ip.wait_until(lambda: ip.page_shown(app, "installedpage"), timeout=120,
                      message="installed page")
        time.sleep(1.0)
        save(run, base + "-installed" + extension)
        app.click_control("btn_startapp")
        app.process.wait(timeout=30)
    print("run: installed into C:\\Program Files (x86)\\Z7Kestrova of %s; the product was "
          "started with --install" % run.PREFIX)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--screenshot", required=True)
    parser.add_argument("--mode", choices=("interactive", "virtual"), default="virtual")
    args = parser.parse_args()
    os.environ["KESTROVA_BINARY_DIR"] = args.build
    import installer_run as run

    # A fresh start: no earlier installation of the product, no package from an earlier run.
    run.forget_installations()
    server = start_services(run, args.build)
    try:
        if args.mode == "interactive":
            interactive(run, args.screenshot)
        else:
            virtual(run, args.screenshot)
    finally:
        server.terminate()
        server.wait(timeout=10)


if __name__ == "__main__":
    main()
