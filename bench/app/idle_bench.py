"""What the installer does while it sits idle on its welcome page, next to a bare layered window
doing the same (nothing). Not part of the test suite.

The installer runs as its probe build with KESTROVA_PROBE_IDLE: once the window is fully shown
and two seconds have passed, the probe counts for the given time the frames pushed to the
screen, the messages dispatched (timer messages apart), the returns from the UI loop's and the
worker loops' waits, the multimedia-timer callbacks, and the process's CPU time
(GetProcessTimes). For both programs this driver also reads the Windows process's CPU time from
Linux (/proc/PID/stat, the process Wine runs it in) over the same stretch, and the wine server's.
The programs take turns.

    tests/support/with-display.sh python3 bench/app/idle_bench.py [BUILD_DIR] [SECONDS] [ROUNDS]

The stand-in services need not run: the installer's start-up report simply finds nobody (start
them to have it received; never against another run's port 18080).
"""

import os
import subprocess
import sys
import tempfile
import time

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "support"))
os.environ.setdefault("KESTROVA_SOURCE_DIR", SOURCE_DIR)
if len(sys.argv) > 1:
    os.environ["KESTROVA_BINARY_DIR"] = os.path.abspath(sys.argv[1])
import installer_run as run  # noqa: E402

SECONDS = int(sys.argv[2]) if len(sys.argv) > 2 else 30
ROUNDS = int(sys.argv[3]) if len(sys.argv) > 3 else 2
SETTLE = 2.0  # after the window is shown, as the probe waits
PROBE = os.path.join(run.BINARY_DIR, "tests", "app", "KestrovaInstallerProbe.exe")
FLOOR = os.path.join(run.BINARY_DIR, "bench", "ui", "core", "layered_floor.exe")
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_ms(pid):
    """User + system CPU time of a Linux process in milliseconds (None when it is gone)."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
    except OSError:
        return None
    return (int(fields[11]) + int(fields[12])) * 1000 / TICKS


def wineserver_pid():
    found = subprocess.run(["pgrep", "-n", "-x", "wineserver"], capture_output=True, text=True)
    return int(found.stdout.split()[0]) if found.stdout.split() else None


def measure(process, shown):
    """CPU of the program and of the wine server over SECONDS, starting SETTLE after |shown|."""
    shown()
    time.sleep(SETTLE)
    server = wineserver_pid()
    start = (cpu_ms(process.pid), cpu_ms(server) if server else None)
    time.sleep(SECONDS)
    end = (cpu_ms(process.pid), cpu_ms(server) if server else None)
    return [None if a is None or b is None else b - a for a, b in zip(start, end)]


def run_installer(tmp):
    log = os.path.join(tmp, "idle.txt")
    process = run.start_program(PROBE, extra_env={
        "KESTROVA_PROBE_IDLE": run.windows_path(log), "KESTROVA_PROBE_IDLE_SECONDS": str(SECONDS)})
    program, server = measure(process, lambda: run.wait_for_window("Kestrova 安装程序"))
    process.wait(timeout=60)
    with open(log) as counts:
        figures = dict(line.strip().split("=") for line in counts if "=" in line)
    return program, server, figures


def run_floor(tmp):
    process = run.start_program(FLOOR, run.windows_path(os.path.join(tmp, "floor.txt")),
                                str(SECONDS + int(SETTLE) + 5))
    program, server = measure(process, lambda: run.wait_for_window("Layered floor"))
    process.wait(timeout=60)
    return program, server


def main():
    subprocess.run(["cmake", "--build", run.BINARY_DIR, "--target", "layered_floor",
                    "KestrovaInstallerProbe"], check=True, capture_output=True)
    rows = []
    with tempfile.TemporaryDirectory() as tmp:
        for round_number in range(ROUNDS):
            order = [run_installer, run_floor] if round_number % 2 == 0 else [run_floor,
                                                                              run_installer]
            result = {}
            for step in order:
                result[step.__name__] = step(tmp)
            rows.append(result)
    print(f"idle on the first page for {SECONDS} s, {ROUNDS} rounds (turns alternate)")
    print("round  installer CPU ms  wineserver ms  floor CPU ms  wineserver ms  "
          "installer counts")
    for number, result in enumerate(rows, 1):
        program, server, figures = result["run_installer"]
        floor, floor_server = result["run_floor"]
        counts = " ".join(f"{k}={v}" for k, v in figures.items() if k != "seconds")
        print(f"{number:5d}  {program:16.0f}  {server or 0:13.0f}  {floor:12.0f}  "
              f"{floor_server or 0:13.0f}  {counts}")


if __name__ == "__main__":
    main()
