"""Download throughput of the package's two routes next to their floors, in one run: the
moniker route (DownloadWithMoniker with CBSCallbackImpl) against a bare URLDownloadToFileW, and
the second route (HttpClient::DownloadToFile) against a plain Winsock recv + WriteFile loop.

The stand-in server (server/standin.py) serves a 64 MiB package of random bytes on loopback;
download_bench.exe runs under Wine in the build tree's prefix, takes one untimed warm-up
download per contender, then ROUNDS rounds in turns (the order flips every round). Each file is
read back and its size and CRC-32 compared with the package: a short or wrong file is listed and
never counted. Native curl on the same server, before and after the run, shows the server's own
ceiling. Not part of the test suite.

    python3 bench/net/download_bench.py [BUILD_DIR] [ROUNDS] [CONTENDER...]

KESTROVA_BENCH_PORT sets the server's port (18500 by default). Contenders other than the
default four are listed in bench/net/download_bench.cc.
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import zlib

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "support"))
os.environ.setdefault("KESTROVA_SOURCE_DIR", SOURCE_DIR)
if len(sys.argv) > 1:
    os.environ["KESTROVA_BINARY_DIR"] = os.path.abspath(sys.argv[1])
import installer_run as run  # noqa: E402

ROUNDS = int(sys.argv[2]) if len(sys.argv) > 2 else 5
CONTENDERS = sys.argv[3:] or ["moniker", "bare_moniker", "http_client", "socket_loop"]
PORT = int(os.environ.get("KESTROVA_BENCH_PORT", "18500"))
PACKAGE_BYTES = 64 * 1024 * 1024
MIB = 1024 * 1024
BENCH = os.path.join(run.BINARY_DIR, "bench", "net", "download_bench.exe")
PACKAGE_PATH = "/app/ZtKestrova.exe"  # the second CDN's path on the stand-in


def floor_of(name):
    """The contender a route or a diagnostic variant is compared with, or None for a floor."""
    if name.startswith("moniker"):
        return "bare_moniker"
    if name == "http_client" or name.startswith(("socket_select", "socket_check")):
        return "socket_loop"
    return None


def make_package(directory):
    path = os.path.join(directory, "ZtKestrova.exe")
    with open(path, "wb") as out:
        out.write(os.urandom(PACKAGE_BYTES))
    with open(path, "rb") as package:
        return path, zlib.crc32(package.read())


def native_curl(url, times=3):
    """MiB/s of native curl into /dev/null: what the server gives a fast client."""
    if not shutil.which("curl"):
        return []
    speeds = []
    for _ in range(times):
        out = subprocess.run(["curl", "-s", "-o", "/dev/null", "-w", "%{speed_download}", url],
                             capture_output=True, text=True, timeout=60).stdout
        speeds.append(float(out) / MIB)
    return speeds


def parse(stdout):
    runs = []
    for line in stdout.splitlines():
        words = line.split()
        if words[:1] == ["download"]:
            runs.append(dict(word.split("=", 1) for word in words[1:]))
    return runs


def valid(entry, crc):
    return (entry["result"] == "0" and int(entry["bytes"]) == PACKAGE_BYTES and
            int(entry["crc32"], 16) == crc)


def print_table(runs, curl_speeds):
    timed = [r for r in runs if r["round"] != "0"]
    speed = {name: {} for name in CONTENDERS}  # name -> {round: MiB/s}
    for r in timed:
        speed[r["contender"]][r["round"]] = PACKAGE_BYTES / MIB / float(r["seconds"])
    print(f"\n{PACKAGE_BYTES // MIB} MiB from the stand-in on 127.0.0.1, {ROUNDS} rounds in turns "
          "after one warm-up each; medians")
    print(f"{'contender':18}{'runs':>6}{'MiB/s':>9}{'min':>9}{'max':>9}   {'floor':14}"
          f"{'ratio':>7}{'per-round':>11}")
    for name in CONTENDERS:
        values = list(speed[name].values())
        if not values:
            print(f"{name:18}{0:6d}   no valid download")
            continue
        line = (f"{name:18}{len(values):6d}{statistics.median(values):9.1f}"
                f"{min(values):9.1f}{max(values):9.1f}")
        floor = floor_of(name)
        if floor in speed and speed[floor]:
            ratio = statistics.median(values) / statistics.median(speed[floor].values())
            paired = [speed[name][k] / speed[floor][k] for k in speed[name] if k in speed[floor]]
            line += f"   {floor:14}{ratio:7.2f}{statistics.median(paired):11.2f}"
        print(line)
    if curl_speeds:
        print(f"{'native curl':18}{len(curl_speeds):6d}{statistics.median(curl_speeds):9.1f}"
              f"{min(curl_speeds):9.1f}{max(curl_speeds):9.1f}   (Linux, to /dev/null: the "
              "server's ceiling)")
    print("\nratio: median MiB/s over the floor's median; per-round: median of the ratios "
          "within each round. Goal: 0.90 or more for moniker and http_client.")


def main():
    if not os.path.isfile(BENCH):
        raise SystemExit(f"{BENCH} is missing: cmake --build BUILD_DIR --target download_bench")
    with tempfile.TemporaryDirectory() as tmp:
        package, crc = make_package(tmp)
        out_dir = os.path.join(tmp, "out")
        os.mkdir(out_dir)
        with run.StandinServer(port=PORT, package=package) as server:
            url = server.url + PACKAGE_PATH
            curl_speeds = native_curl(url)
            result = subprocess.run(
                [run.WINE_RUN, BENCH, url, run.windows_path(out_dir), str(ROUNDS), *CONTENDERS],
                env=run.wine_env(), capture_output=True, text=True,
                timeout=120 + 60 * (ROUNDS + 1) * len(CONTENDERS))
            curl_speeds += native_curl(url)
        runs = parse(result.stdout)
        if result.returncode != 0 or not runs:
            raise SystemExit(f"download_bench.exe exited with {result.returncode}:\n"
                             f"{result.stdout}{result.stderr}")
        broken = [r for r in runs if not valid(r, crc)]
        for r in broken:
            print(f"not counted: round {r['round']} {r['contender']}: result {r['result']}, "
                  f"{r['bytes']} bytes, crc32 {r['crc32']} (want {PACKAGE_BYTES}, {crc:08x})")
        print_table([r for r in runs if valid(r, crc)], curl_speeds)


if __name__ == "__main__":
    main()
