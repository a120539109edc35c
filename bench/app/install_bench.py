"""The whole installation against the stand-in services on loopback, next to its bare steps.

Each round runs, in turns (the order flips every round):
  installer: the probe build's window, `call BeginInstall`, until the installed page shows; a
             64 MiB test package, both runtimes marked present (the runtime check reads the
             registry only). Its moments come from what the system records: the stand-in's
             request log and report store, the package's own log of its creation and end, the
             probe's replies (their file times) for the start and for the installed page.
  floors:    install_floors.exe: the service request alone, URLDownloadToFileW of the same
             package from the same stand-in, the package check, the same package run with its
             silent command line, the runtime registry reads.
Prints the medians of each stretch and the framework's share. Not part of the test suite.

    bash tests/support/with-display.sh python3 bench/app/install_bench.py [BUILD_DIR] [ROUNDS]

The stand-in listens on the port the build talks to (KESTROVA_PACKAGE_HOST in the build's
CMakeCache.txt), so configure a build of its own with -DKESTROVA_STANDIN=127.0.0.1:PORT when
another stand-in uses the default port.
"""

import datetime
import glob
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request
import json

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "support"))
sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "support", "test_package"))
os.environ.setdefault("KESTROVA_SOURCE_DIR", SOURCE_DIR)
if len(sys.argv) > 1:
    os.environ["KESTROVA_BINARY_DIR"] = os.path.abspath(sys.argv[1])
import installer_probe as ip  # noqa: E402
import installer_run as run  # noqa: E402
import package_block  # noqa: E402

ROUNDS = int(sys.argv[2]) if len(sys.argv) > 2 else 5
PACKAGE_BYTES = 64 * 1024 * 1024
PREFIX = os.path.join(run.BINARY_DIR, "wineprefix")
FLOORS = os.path.join(run.BINARY_DIR, "bench", "app", "install_floors.exe")
TEST_PACKAGE = os.path.join(run.BINARY_DIR, "tests", "support", "test_package", "ZtKestrova.exe")
APP_INFO = r"HKCU\Software\Kestrova\AppInfo"
RUNTIME_KEY = r"HKLM\SOFTWARE\Microsoft\VisualStudio\14.0\VC\Runtimes"
SERVICE_PATH = "/caller"
DOWNLOAD_PATH = "/app/ZtKestrova.exe"
FIXED_PAUSE_MS = 1000  # the download task's pause before every attempt, the first one too
FLOOR_DIR = r"C:\KestrovaFloor\Z7Kestrova"


def standin_port():
    """The port of the package service the build talks to; every service must share it."""
    with open(os.path.join(run.BINARY_DIR, "CMakeCache.txt"), encoding="utf-8") as cache:
        hosts = dict(re.findall(r"^KESTROVA_(\w+_HOST):STRING=(.*)$", cache.read(), re.M))
    if len(set(hosts.values())) != 1:
        raise SystemExit(f"the build's services are on different hosts: {hosts}")
    host = hosts["PACKAGE_HOST"]
    if not host.startswith("127.0.0.1:"):
        raise SystemExit(f"the build talks to {host}, not to a stand-in on loopback")
    return int(host.split(":")[1])


def reg(*args):
    env = dict(run.wine_env(), WINEPREFIX=PREFIX, WINEDEBUG="-all")
    return subprocess.run(["wine", "reg", *args], env=env, capture_output=True, text=True,
                          errors="replace")


def download_folder():
    """The installer's download folder (the temporary folder's "orvsoft") in the prefix."""
    folders = glob.glob(os.path.join(PREFIX, "drive_c", "users", "*", "**", "orvsoft"),
                        recursive=True)
    if len(folders) != 1:
        raise SystemExit(f"expected one download folder, found {folders}")
    return folders[0]


def clear_folder(folder):
    for name in os.listdir(folder):
        os.remove(os.path.join(folder, name))


def package_times(path):
    """[(created, ended)] in seconds since 1970, one per run, from the package's own log."""
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as log:
        return [tuple(int(word.split("=")[1]) / 1000 for word in line.split())
                for line in log.read().splitlines() if line]


def get_json(server, path, **query):
    url = f"{server.url}{path}?{urllib.parse.urlencode(query)}"
    with urllib.request.urlopen(url, timeout=10) as answer:
        return json.load(answer)


def iso_seconds(text):
    return datetime.datetime.fromisoformat(text).timestamp()


def floor(*args, command_line=None):
    """Runs one floor step; its time in ms (raises unless it succeeded)."""
    env = dict(run.wine_env(), WINEDEBUG="-all")
    if command_line:
        env["KESTROVA_COMMAND_LINE"] = command_line
    # Output to a file: a wineserver started by the run would keep a pipe open.
    with tempfile.TemporaryFile("w+") as output:
        subprocess.run([run.WINE_RUN, FLOORS, *args], env=env, stdout=output,
                       stderr=subprocess.DEVNULL, timeout=300)
        output.seek(0)
        text = output.read()
    found = re.search(r"ms=([\d.]+) result=(-?\d+)", text)
    if not found or found.group(2) != "0":
        raise SystemExit(f"floor {args[0]} failed: {text!r}")
    return float(found.group(1))


def run_installer(server):
    """One whole installation; its moments in seconds since 1970."""
    reg("delete", APP_INFO, "/f")
    server.post("/__reset", {})
    with ip.ProbedInstaller() as app:
        folder = download_folder()  # chosen (and made) when the window was created
        clear_folder(folder)
        start = time.time()
        app.command("call BeginInstall")
        begun = os.stat(os.path.join(app.dir.name, "reply")).st_mtime
        times_log = os.path.join(folder, "KestrovaInstaller.exe.times")
        deadline = time.monotonic() + 300
        while not package_times(times_log):  # a cheap look at a file, often
            if time.monotonic() > deadline:
                raise SystemExit("the package did not run")
            time.sleep(0.01)
        # Only now ask the window, so the tree's serialising does not slow the steps before.
        seen = before = None
        deadline = time.monotonic() + 60
        while seen is None and time.monotonic() < deadline:
            tree = app.command("tree")
            stamp = os.stat(os.path.join(app.dir.name, "reply")).st_mtime
            if tree["controls"]["installedpage"]["visible"]:
                seen = stamp
            else:
                before = stamp
        if seen is None:
            raise SystemExit("the installed page did not show")
    requests = get_json(server, "/__requests")["requests"]
    service = [r for r in requests if "a=downloadPackage" in r["target"]]
    download = [r for r in requests if r["method"] == "GET"]
    events = {e["event_id"]: e for e in get_json(server, "/__events")["events"]}
    if len(service) != 1 or len(download) != 1 or download[0]["status"] != 200:
        raise SystemExit(f"not one service request and one download: {requests}")
    created, ended = package_times(times_log)[0]
    cost = json.loads(events["DownloadTimeCost"]["data"])
    if json.loads(events["InstallResultReport"]["data"]) != {"result": "success"}:
        raise SystemExit(f"the installation failed: {events['InstallResultReport']}")
    return {"start": start, "begun": begun,
            "service_received": service[0]["time"], "service_answered": service[0]["finished"],
            "download_received": download[0]["time"], "download_sent": download[0]["finished"],
            "cost_report": iso_seconds(events["DownloadTimeCost"]["received"]),
            "cost_s": int(cost["cost"]), "retry": int(cost["retryTime"]),
            "package_created": created, "package_ended": ended,
            "result_report": iso_seconds(events["InstallResultReport"]["received"]),
            "page_not_yet": before or ended, "page_seen": seen}


def run_floors(port):
    folder = download_folder()
    base = f"http://127.0.0.1:{port}"
    service_url = (f"{base}{SERVICE_PATH}?c=site&a=downloadPackage&instver=1818&bits=x64"
                   "&channel=default&encver=1")
    package = os.path.join(folder, "FloorPackage.exe")
    for name in os.listdir(folder):
        if name.startswith("FloorPackage"):
            os.remove(os.path.join(folder, name))
    times = {"service": floor("service", service_url),
             "download": floor("download", base + DOWNLOAD_PATH, run.windows_path(package))}
    if os.path.getsize(package) != PACKAGE_BYTES:
        raise SystemExit("the floor's download is not the whole package")
    times["check"] = floor("check", run.windows_path(package))
    times["run"] = floor("run", command_line=run.windows_path(package) + " /S /D=" + FLOOR_DIR)
    created, ended = package_times(package + ".times")[0]
    times["package_own"] = (ended - created) * 1000
    times["runtime"] = floor("runtime")
    return times


def stretches(m):
    """The installer's stretches in ms, in order, between consecutive recorded moments."""
    ms = lambda a, b: (m[b] - m[a]) * 1000
    return {
        "command delivery and BeginInstall": ms("start", "begun"),
        "task start to service request": ms("begun", "service_received"),
        "service answer (server)": ms("service_received", "service_answered"),
        "answer to download request (1 s pause)": ms("service_answered", "download_received"),
        "download (server sending)": ms("download_received", "download_sent"),
        "transfer end to package start": ms("download_sent", "package_created"),
        "package run (its creation to its end)": ms("package_created", "package_ended"),
        "package end to installed page": ms("package_ended", "page_seen"),
        "total": ms("start", "page_seen"),
        "(of it: package end to result report)": ms("package_ended", "result_report"),
        "(total to the result report)": ms("start", "result_report"),
        "(page poll uncertainty)": ms("page_not_yet", "page_seen"),
        "(download request to cost report)": ms("download_received", "cost_report"),
    }


def main():
    port = standin_port()
    if not os.path.exists(FLOORS):
        raise SystemExit(f"build {FLOORS} first: cmake --build BUILD --target install_floors")
    reg("add", RUNTIME_KEY + r"\x86", "/v", "Installed", "/t", "REG_DWORD", "/d", "1", "/f",
        "/reg:32")
    reg("add", RUNTIME_KEY + r"\x64", "/v", "Installed", "/t", "REG_DWORD", "/d", "1", "/f",
        "/reg:32")
    installer, floors = [], []
    with tempfile.TemporaryDirectory() as tmp:
        package = os.path.join(tmp, "package.exe")
        package_block.write_package(TEST_PACKAGE, package, size=PACKAGE_BYTES)
        try:
            with run.StandinServer(port=port, package=package) as server:
                run_installer(server)  # warm-up: Wine, the file cache, the prefix
                run_floors(port)
                for round_index in range(ROUNDS):
                    order = ["installer", "floors"] if round_index % 2 == 0 else ["floors",
                                                                                  "installer"]
                    for name in order:
                        if name == "installer":
                            installer.append(stretches(run_installer(server)))
                        else:
                            floors.append(run_floors(port))
                    print(f"round {round_index + 1}: installer {installer[-1]['total']:.0f} ms",
                          flush=True)
        finally:
            reg("delete", RUNTIME_KEY, "/f", "/reg:32")
            reg("delete", APP_INFO, "/f")
            shutil.rmtree(os.path.join(PREFIX, "drive_c", "KestrovaFloor"), ignore_errors=True)
    report(installer, floors)


def report(installer, floors):
    med = lambda rows, key: statistics.median(r[key] for r in rows)
    print(f"\n{len(installer)} rounds, medians (min-max), ms")
    print("installer:")
    for key in installer[0]:
        values = [r[key] for r in installer]
        print(f"  {key:42}{med(installer, key):9.0f}   ({min(values):.0f}-{max(values):.0f})")
    print("floors:")
    for key in floors[0]:
        values = [r[key] for r in floors]
        print(f"  {key:42}{med(floors, key):9.1f}   ({min(values):.1f}-{max(values):.1f})")
    steps = ("service", "download", "check", "run", "runtime")
    floor_sums = [sum(f[k] for k in steps) for f in floors]
    totals = [r["total"] for r in installer]
    total, floor_sum = statistics.median(totals), statistics.median(floor_sums)
    print(f"\ninstaller total {total:.0f} ms, sum of the floors {floor_sum:.0f} ms")
    print(f"framework share (total - floors) / total: {(total - floor_sum) / total:.1%}")
    paused = floor_sum + FIXED_PAUSE_MS
    print(f"  with the fixed 1 s pause counted as a floor: {(total - paused) / total:.1%}")
    for label, key in (("", "total"), (", ending at the result report", "(total to the result report)")):
        rows = [(r[key], f) for r, f in zip(installer, floor_sums)]
        shares = [(t - f) / t for t, f in rows]
        paused = [(t - f - FIXED_PAUSE_MS) / t for t, f in rows]
        print(f"  median of the per-round shares{label}: {statistics.median(shares):.1%}, "
              f"pause as a floor {statistics.median(paused):.1%}")


if __name__ == "__main__":
    main()
