"""Time to the first visible window and peak memory: the installer itself (its probe build, which
logs the moments of its start), the skinned test window (600 x 400 layered, with shadow, header
image, labels, buttons and edit fields), the floor (a bare layered window with one line of GDI+
text), the floor built with the framework's system imports, and an empty NSIS installer
(empty_installer.nsi, built with Debian's makensis). The programs run in turns under Wine on the
current display.

Every program is measured from outside in the same way: the time from this driver's launch of
the process until X maps its first top-level window, the Linux process's peak resident set
(VmHWM) at that moment, and its peak over the whole run (ru_maxrss once it has ended). Our own
programs also append the moments of their start to a log (time since the system created the
process, wall clock, peak working set as Windows reports it) and end once fully shown; the NSIS
installer logs nothing and waits for its user, so it is ended NSIS_STAY_S after its window
appears. Not part of the test suite.

    tests/support/with-display.sh python3 bench/ui/core/window_bench.py [BUILD_DIR] [ROUNDS]
"""

import os
import signal
import statistics
import sys
import tempfile
import time

from x_map_watcher import MapWatcher

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__)))))
sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "support"))
os.environ.setdefault("KESTROVA_SOURCE_DIR", SOURCE_DIR)
if len(sys.argv) > 1:
    os.environ["KESTROVA_BINARY_DIR"] = os.path.abspath(sys.argv[1])
import installer_run as run  # noqa: E402

ROUNDS = int(sys.argv[2]) if len(sys.argv) > 2 else 11
SKIN = os.path.join(SOURCE_DIR, "tests", "ui", "window", "data")
SKIN_APP = os.path.join(run.BINARY_DIR, "tests", "ui", "window", "skin_window_app.exe")
FLOORS = os.path.join(run.BINARY_DIR, "bench", "ui", "core")
# name -> command line before and after the log file's path
INSTALLER = os.path.join(run.BINARY_DIR, "tests", "app", "KestrovaInstallerProbe.exe")
PROGRAMS = {
    "installer": ([INSTALLER], []),
    "skinned": ([SKIN_APP, run.windows_path(SKIN)], ["--quit-when-shown"]),
    "floor": ([os.path.join(FLOORS, "layered_floor.exe")], []),
    "floor+imports": ([os.path.join(FLOORS, "layered_floor_imports.exe")], []),
    "nsis": ([os.path.join(FLOORS, "empty_installer.exe")], []),
}
LOGLESS = {"nsis"}  # shows its window until a user leaves it; takes no log
# How long the NSIS installer stays after its window is mapped: long enough for its first paint
# (a dialog paints at once) and about as long as our layered windows take to their last frame.
NSIS_STAY_S = 0.5
MOMENTS = ("main", "started", "building", "built", "created", "painting", "framed", "painted",
           "shown")


def moments(log_path):
    """{moment: (ms since process creation, unix ms, peak working set KiB)} from a log."""
    found = {}
    with open(log_path, encoding="utf-8") as f:
        for line in f:
            words = line.split()
            if len(words) == 4 and words[1].startswith("since_creation_ms="):
                values = [float(w.split("=")[1]) for w in words[1:]]
                found.setdefault(words[0], tuple(values))
    return found


def vm_hwm_kib(pid):
    """Peak resident set of a running Linux process in KiB, from /proc; None once it has ended."""
    try:
        with open(f"/proc/{pid}/status", encoding="ascii") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return float(line.split()[1])
    except OSError:
        pass
    return None


def reap(process):
    """Waits for the process; returns (exit code, its peak resident set in KiB). The launcher
    script execs Wine, which runs the program in the same process, so the peak is Wine's."""
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    return process.returncode, float(usage.ru_maxrss)


def launch(name, log_path):
    (program, *before), after = PROGRAMS[name]
    if name in LOGLESS:
        return run.start_program(program, *before, *after)
    if name == "installer":  # the probe takes its log from the environment
        return run.start_program(program, extra_env={
            "KESTROVA_PROBE_TIMING": run.windows_path(log_path)})
    return run.start_program(program, *before, run.windows_path(log_path), *after)


def run_once(name, tmp, watcher):
    log_path = os.path.join(tmp, f"{name}-{time.monotonic_ns()}.txt")
    launched_ms = time.time() * 1000
    process = launch(name, log_path)
    mapped_ms = watcher.wait_for_window(process.pid, timeout=60)
    hwm_at_map = vm_hwm_kib(process.pid)
    if name in LOGLESS:
        if mapped_ms is not None:
            time.sleep(NSIS_STAY_S)
        process.send_signal(signal.SIGTERM)
    elif mapped_ms is None:
        process.kill()
    code, peak = reap(process)
    if mapped_ms is None:
        raise SystemExit(f"{name} showed no window within 60 s (exit code {code})")
    if name not in LOGLESS and code != 0:
        raise SystemExit(f"{name} exited with {code}")
    found = {} if name in LOGLESS else moments(log_path)
    if "painted" in found:
        found["launch"] = (found["painted"][1] - launched_ms,)
        found["mapped - painted"] = (mapped_ms - found["painted"][1],)
    found["mapped"] = (mapped_ms - launched_ms,)
    if hwm_at_map is not None:  # None when the program ended as its window appeared
        found["hwm at map"] = (hwm_at_map / 1024,)
    found["peak rss"] = (peak / 1024,)
    return found


def print_table(results):
    def median(name, moment, index=0):
        values = [r[moment][index] for r in results[name] if moment in r]
        return statistics.median(values) if values else None

    ratios = (("installer", "floor"), ("skinned", "floor"), ("installer", "nsis"))
    print(f"{ROUNDS} rounds of each program, in turns; medians")
    print(f"{'':42}" + "".join(f"{name:>14}" for name in PROGRAMS) +
          "".join(f"{a + '/' + b:>17}" for a, b in ratios))
    rows = [("launch to window mapped, X (ms)", "mapped", 0),
            ("Linux VmHWM at window mapped (MiB)", "hwm at map", 0),
            ("Linux peak RSS of the run (MiB)", "peak rss", 0),
            ("launch to first frame, log (ms)", "launch", 0),
            ("process creation to first frame (ms)", "painted", 0),
            ("process creation to fully opaque (ms)", "shown", 0),
            ("peak working set at first frame (MiB)", "painted", 2)]
    for label, moment, index in rows:
        values = {name: median(name, moment, index) for name in PROGRAMS}
        if moment == "painted" and index == 2:
            values = {k: v and v / 1024 for k, v in values.items()}
        cells = "".join(f"{v:14.1f}" if v is not None else f"{'-':>14}" for v in values.values())
        quotients = "".join(
            f"{values[a] / values[b]:17.2f}" if values[a] and values[b] else f"{'-':>17}"
            for a, b in ratios)
        print(f"{label:42}" + cells + quotients)
    print("\nEach moment: ms since process creation / peak working set in MiB (medians); "
          "window mapped - first frame:")
    for name in PROGRAMS:
        if name in LOGLESS:
            continue
        stages = [m for m in MOMENTS if m in results[name][0]]
        print(f"  {name:15}" + ", ".join(
            f"{m} {median(name, m):.1f}/{median(name, m, 2) / 1024:.1f}" for m in stages) +
              f"; mapped - painted {median(name, 'mapped - painted'):.1f} ms")


def main():
    results = {name: [] for name in PROGRAMS}
    watcher = MapWatcher()
    with tempfile.TemporaryDirectory() as tmp:
        for name in PROGRAMS:  # warm-up: Wine's server, desktop and file cache
            run_once(name, tmp, watcher)
        for round_index in range(ROUNDS):
            order = list(PROGRAMS) if round_index % 2 == 0 else list(reversed(PROGRAMS))
            for name in order:
                results[name].append(run_once(name, tmp, watcher))
    print_table(results)


if __name__ == "__main__":
    main()
